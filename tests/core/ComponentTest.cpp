/*
 * Checks how components own one another: an owner destroys what it owns, a child deleted early
 * leaves its owner's list, and a name occurs once within an owner. Probe writes its tag to a
 * shared log on destruction, and that log must outlive every probe.
 */
#include "core/Component.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records the order in which components are destroyed.
class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::string tag, std::vector<std::string>& log)
        : TComponent(owner), tag_(std::move(tag)), log_(log) {}
    ~Probe() override { log_.push_back(tag_); }

private:
    std::string tag_;
    std::vector<std::string>& log_;
};

TEST(Component, OwnerDestroysOwnedComponentsLastCreatedFirst) {
    std::vector<std::string> log;
    {
        Probe root(nullptr, "root", log);
        auto* a = new Probe(&root, "a", log);
        new Probe(a, "a.1", log);
        new Probe(&root, "b", log);
        EXPECT_EQ(root.ComponentCount(), 2);
        EXPECT_EQ(a->Owner(), &root);
    }
    // "root" comes first because a derived destructor body runs before the base destructor that
    // destroys the children; "a" likewise precedes "a.1".
    EXPECT_EQ(log, (std::vector<std::string>{"root", "b", "a", "a.1"}));
}

TEST(Component, ComponentDeletedEarlyLeavesItsOwner) {
    TComponent root;
    auto* child = new TComponent(&root);
    child->SetName("Button1");
    EXPECT_EQ(root.FindComponent("Button1"), child);
    delete child;
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_EQ(root.FindComponent("Button1"), nullptr);
}

TEST(Component, NamesAreUniqueWithinAnOwner) {
    TComponent root;
    auto* a = new TComponent(&root);
    auto* b = new TComponent(&root);
    a->SetName("Label1");
    EXPECT_THROW(b->SetName("Label1"), std::runtime_error);
    b->SetName("Label2");
    EXPECT_EQ(root.FindComponent<TComponent>("Label2"), b);
    // Two children make 0 and 1 the valid indexes.
    EXPECT_THROW(root.Components(2), std::out_of_range);
}

} // namespace
