/*
 * Sets up the servers for one run and puts the chosen fault on the primary. The constructor starts
 * the primary with its register, adds a standby or a pooler on request, and narrows the connection
 * string at each step until it is written into the link file. Put is called later, while clerks
 * are posting, and blocks until the fault is over.
 */
#include "OwnServers.h"

#include "ServerRegister.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace arsenal::bench {

namespace {

using namespace std::chrono_literals;

// Shorter than the 90 s of grace in main.cpp. In a 10 s run the freeze lasts from about 5 s to 35
// s, and clerks keep retrying until 100 s.
constexpr auto kFrozen = 30s;

} // namespace

OwnServers::OwnServers(int clerks, bool standby, std::optional<test::PgBouncer::Mode> pooler) {
    test::PgServer::Options options;
    // Two connections per clerk and 20 to spare: 10 clerks get 40.
    options.maxConnections = 2 * clerks + 20;
    primary_ = std::make_unique<test::PgServer>(options);
    const std::string db = test::MakeServerRegister(*primary_, "clerks");
    std::string uri = primary_->SocketUri(db, "clerk");
    if (standby) {
        standby_ = primary_->MakeStandby();
        // Each commit waits until the standby has it: what a clerk was told is stored is on both.
        primary_->Exec("ALTER SYSTEM SET synchronous_standby_names = '*'");
        primary_->Exec("SELECT pg_reload_conf()");
        for (int i = 0; primary_->One("SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'") != "1";
             ++i) {
            // Gives up after 501 waits of 20 ms, a little over 10 s.
            if (i > 500) {
                throw std::runtime_error("the standby did not become synchronous");
            }
            std::this_thread::sleep_for(20ms);
        }
        // libpq pairs hosts and ports by position and, with read-write, passes over a server that
        // refuses changes. The same link therefore reaches the standby once it is promoted.
        uri = "postgresql:///" + db + "?host=" + primary_->SocketDir() + "," + standby_->SocketDir() +
              "&port=" + std::to_string(primary_->Port()) + "," + std::to_string(standby_->Port()) +
              "&user=clerk&target_session_attrs=read-write";
    }
    if (pooler) {
        test::PgBouncer::Options p;
        p.mode = *pooler;
        // A client holds its server connection: as many as the clerks' connections. A transaction
        // shares them: fewer than the clerks.
        p.poolSize = *pooler == test::PgBouncer::Mode::PerClient ? 2 * clerks + 4 : 16;
        p.users = {"clerk", "postgres"};
        pooler_ = std::make_unique<test::PgBouncer>(*primary_, p);
        uri = pooler_->SocketUri(db, "clerk");
    }
    link_ = test::WriteLink(dir_, uri, "clerks.mdb");
}

void OwnServers::Put(Fault fault) {
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Kill:
        primary_->Kill();
        primary_->Start();
        break;
    case Fault::Stop:
        primary_->Freeze();
        std::this_thread::sleep_for(kFrozen);
        primary_->Thaw();
        break;
    case Fault::Promote:
        // The primary goes down first, so the two never accept changes side by side. Needs the
        // standby made by the constructor.
        primary_->Kill();
        standby_->Promote();
        break;
    }
}

} // namespace arsenal::bench
