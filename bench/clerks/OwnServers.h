#pragma once
// The bench's own servers, made as the tests make theirs (tests/support): a primary holding the
// register, with a streaming standby that confirms every commit (synchronous replication, so that
// a commit the clerks were told of survives the primary), or a PgBouncer in front of it; and the
// faults the bench puts on the primary in the middle of a run.

#include "PgBouncer.h"
#include "PgServer.h"
#include "TestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace arsenal::bench {

enum class Fault { None, Kill, Stop, Promote };

class OwnServers {
public:
    // Room for `clerks` clerks of two connections each; a standby when a fault is to be put on the
    // primary, a pooler in `pooler` mode when one is asked for.
    OwnServers(int clerks, bool standby, std::optional<test::PgBouncer::Mode> pooler);

    // The link file the clerks open: both servers, the one that accepts changes; or the pooler.
    const std::string& Link() const { return link_; }

    // Kill: every process of the primary killed, then started again (crash recovery). Stop: the
    // primary frozen for 30 s, then thawed. Promote: the primary killed and the standby made the
    // primary. Returns once the fault is over.
    void Put(Fault fault);

private:
    test::TempDir dir_;
    std::unique_ptr<test::PgServer> primary_;
    std::unique_ptr<test::PgServer> standby_;
    std::unique_ptr<test::PgBouncer> pooler_;
    std::string link_;
};

} // namespace arsenal::bench
