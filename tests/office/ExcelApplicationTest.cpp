/*
 * Drives TExcelApplication against a recording server registered in Excel's place and compares the
 * calls it received with the expected ones. The fixture opens the apartment and registers a
 * server; a test then takes a wrapper from StoredExx, connects it and usually clears the record,
 * so that only what follows is compared. The server has to be registered before Connect, because
 * that is when the wrapper looks for the class. The last test stands outside the fixture, since it
 * needs a thread whose apartment is not initialised yet.
 */
#include "office/ExcelApplication.h"
#include "office/Apartment.h"
#include "office/ClassRegistry.h"
#include "office/ExcelMembers.h"
#include "tests/support/RecordingServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace arsenal::office;

namespace {

// Reduces each call to "object.member", such as "Workbooks.Open", and keeps the order, so a whole
// sequence is compared at once. Arguments, invoke kind and locale are dropped here and have to be
// checked on the calls themselves.
std::vector<std::string> Members(const std::vector<RecordedCall>& calls) {
    std::vector<std::string> members;
    for (const RecordedCall& call : calls) {
        members.push_back(call.object + "." + call.member);
    }
    return members;
}

class ExcelApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is true only for the call that did the initialising, so TearDown undoes the
        // apartment only if this fixture opened it.
        initialized_ = InitializeApartment();
        server_ = RecordingServer::Create();
        server_->RegisterForExcel();
    }
    void TearDown() override {
        // Registrations live outside the fixture, so the defaults are put back by hand; otherwise
        // the next test could still reach this server.
        RestoreDefaultRegistrations();
        if (initialized_) {
            UninitializeApartment();
        }
    }

    // EXX as the main window stores it.
    std::unique_ptr<TExcelApplication> StoredExx() {
        // With these settings nothing connects before Connect is called, a running instance is
        // preferred to a new one, and release leaves the application open. Tests override just the
        // setting they are about.
        auto exx = std::make_unique<TExcelApplication>();
        exx->SetName("EXX");
        exx->SetAutoConnect(false);
        exx->SetConnectKind(ckRunningOrNew);
        exx->SetAutoQuit(false);
        return exx;
    }

    bool initialized_ = false;
    std::shared_ptr<RecordingServer> server_;
};

} // namespace

TEST_F(ExcelApplicationTest, ConnectAttachesToTheRunningInstanceElseStartsOne) {
    struct Case {
        TConnectKind kind;
        bool running;
        std::vector<std::string> calls;
        // Counts the instance made by StartRunningInstance too. Attaching to it therefore gives 1
        // although no CreateInstance is recorded, while ckNewInstance beside a running one gives
        // 2.
        int created;
    };
    const Case cases[] = {
        {ckRunningOrNew, true, {"Factory.GetActiveObject", "Application.Advise"}, 1},
        {ckRunningOrNew, false, {"Factory.GetActiveObject", "Factory.CreateInstance", "Application.Advise"}, 1},
        {ckNewInstance, true, {"Factory.CreateInstance", "Application.Advise"}, 2},
    };
    for (const Case& c : cases) {
        // Each case replaces the fixture's server, so the instance count and the recorded calls
        // start from nothing.
        server_ = RecordingServer::Create();
        server_->RegisterForExcel();
        if (c.running) {
            server_->StartRunningInstance();
        }
        auto exx = StoredExx();
        exx->SetConnectKind(c.kind);
        exx->Connect();
        EXPECT_TRUE(exx->Connected());
        EXPECT_EQ(Members(server_->Calls()), c.calls);
        EXPECT_EQ(server_->InstancesCreated(), c.created);
        // The last call is Application.Advise in all three cases, so this checks which event
        // interface the wrapper subscribes to.
        EXPECT_EQ(server_->Calls().back().args, std::vector<Variant>{Variant(excel::kApplicationEventsId)});
        server_->ClearCalls();
        exx->Connect();
        EXPECT_TRUE(server_->Calls().empty()) << "a second Connect reuses the connection";
    }
}

TEST_F(ExcelApplicationTest, RunningInstanceOnlyFailsWhenNoneRuns) {
    auto exx = StoredExx();
    exx->SetConnectKind(ckRunningInstance);
    // This kind has no fallback: the failed lookup is raised, and the zero count below shows that
    // no instance was started instead.
    EXPECT_THROW(exx->Connect(), EOleException);
    EXPECT_FALSE(exx->Connected());
    EXPECT_EQ(server_->InstancesCreated(), 0);
}

TEST_F(ExcelApplicationTest, NothingConnectsWhenStoredAndAutoConnectOnlyOnLoaded) {
    auto exx = StoredExx();
    exx->Loaded();
    EXPECT_FALSE(exx->Connected());
    EXPECT_TRUE(server_->Calls().empty());
    // The same object is loaded a second time with only this setting changed, so the connection
    // can come from nothing else.
    exx->SetAutoConnect(true);
    exx->Loaded();
    EXPECT_TRUE(exx->Connected());
}

TEST_F(ExcelApplicationTest, ReleaseTellsTheApplicationToQuitOnlyWithAutoQuit) {
    for (bool autoQuit : {false, true}) {
        server_->ClearCalls();
        {
            // The inner block exists for its closing brace: destroying the wrapper there is the
            // release under test, and the record is read after it.
            auto exx = StoredExx();
            exx->SetAutoQuit(autoQuit);
            exx->Connect();
            // Drops the calls made by Connect, so the record holds only what the release sends.
            server_->ClearCalls();
        }
        // Unadvise is expected in both rounds and comes before Quit, so the event subscription has
        // ended by the time the application is told to go.
        std::vector<std::string> expected = {"Application.Unadvise"};
        if (autoQuit) {
            expected.push_back("Application.Quit");
        }
        EXPECT_EQ(Members(server_->Calls()), expected) << "AutoQuit " << autoQuit;
        EXPECT_EQ(server_->QuitCalled(), autoQuit);
    }
}

TEST_F(ExcelApplicationTest, MembersReachTheServerWithTheirArguments) {
    auto exx = StoredExx();
    exx->Connect();
    server_->ClearCalls();

    // The 0 here and in the setters is the locale id. It is recorded as lcid and does not show up
    // among the arguments.
    exx->Workbooks().Open(Variant("/tmp/Книга 1.xlsx"), OmittedOpenArguments(), 0);
    exx->SetScreenUpdating(0, true);
    // This one statement leaves four records: Cells, Item, the lookup of the name and the put of
    // the value. The property is set by name, so the lookup has to come before the put.
    exx->Cells().Item(Variant(int32_t{3}), Variant(int32_t{2})).OlePropertySet("value", Variant("=СУММ(A1)"));
    exx->SetVisible(0, true);

    const std::vector<RecordedCall>& calls = server_->Calls();
    ASSERT_EQ(Members(calls), (std::vector<std::string>{"Application.Workbooks", "Workbooks.Open",
                                                        "Application.ScreenUpdating", "Application.Cells", "Range.Item",
                                                        "Range.GetIDsOfNames", "Range.Value", "Application.Visible"}));
    // The file name is followed by twelve omitted arguments; they are sent as "omitted" variants
    // and not left out of the call.
    std::vector<Variant> openArgs(13, Variant::Omitted());
    openArgs[0] = Variant("/tmp/Книга 1.xlsx");
    EXPECT_EQ(calls[1].args, openArgs);
    EXPECT_EQ(calls[1].kind, InvokeKind::Method);
    EXPECT_EQ(calls[2].args, std::vector<Variant>{Variant(true)});
    EXPECT_EQ(calls[2].kind, InvokeKind::PropertyPut);
    EXPECT_EQ(calls[3].kind, InvokeKind::PropertyGet);
    EXPECT_EQ(calls[4].args, (std::vector<Variant>{Variant(int32_t{3}), Variant(int32_t{2})}));
    EXPECT_EQ(calls[4].kind, InvokeKind::PropertyGet);
    // The lookup gets the name exactly as the caller wrote it, in lower case, though the put is
    // recorded under the member name Value.
    EXPECT_EQ(calls[5].args, std::vector<Variant>{Variant("value")});
    EXPECT_EQ(calls[6].args, std::vector<Variant>{Variant("=СУММ(A1)")});
    EXPECT_EQ(calls[6].kind, InvokeKind::PropertyPut);
    EXPECT_EQ(calls[7].args, std::vector<Variant>{Variant(true)});
    for (const RecordedCall& call : calls) {
        EXPECT_EQ(call.lcid, 0) << call.Describe();
    }
    EXPECT_EQ(server_->Cell(3, 2), "=СУММ(A1)");
    EXPECT_TRUE(server_->Visible());
}

TEST_F(ExcelApplicationTest, FailingOpenRaisesTheServersMessageAndKeepsTheConnection) {
    server_->FailOpen("/tmp/picture.jpg", "Не удаётся открыть файл picture.jpg");
    auto exx = StoredExx();
    exx->Connect();
    try {
        exx->Workbooks().Open(Variant("/tmp/picture.jpg"), OmittedOpenArguments(), 0);
        FAIL() << "Open did not raise";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(), "Не удаётся открыть файл picture.jpg");
    }
    EXPECT_TRUE(exx->Connected());
    // The failed file must not remain as an open workbook, so a later Open starts from a clean
    // list.
    EXPECT_TRUE(server_->Workbooks().empty());
}

TEST_F(ExcelApplicationTest, MembersBeforeConnectRaiseWithoutReachingTheServer) {
    auto exx = StoredExx();
    // The wrapper does not connect by itself when a member is used; each access raises locally,
    // which the empty record below confirms.
    EXPECT_THROW(exx->Workbooks(), EOleException);
    EXPECT_THROW(exx->Cells(), EOleException);
    EXPECT_THROW(exx->SetVisible(0, true), EOleException);
    EXPECT_TRUE(server_->Calls().empty());
}

TEST_F(ExcelApplicationTest, ValueIsLookedUpByNameAtEveryCall) {
    auto exx = StoredExx();
    exx->Connect();
    exx->Workbooks().Open(Variant("/tmp/a.xlsx"), OmittedOpenArguments(), 0);
    Variant cell = exx->Cells().Item(Variant(int32_t{1}), Variant(int32_t{1}));
    // The cell is fetched before this point, so the lookups recorded below belong to
    // OlePropertySet alone.
    server_->ClearCalls();
    cell.OlePropertySet("value", Variant("a"));
    // Another spelling of the same property is looked up afresh and reaches the same cell, so "b"
    // replaces "a". Two sets give four calls, because the id found first is not kept.
    cell.OlePropertySet("VALUE", Variant("b"));
    EXPECT_EQ(Members(server_->Calls()),
              (std::vector<std::string>{"Range.GetIDsOfNames", "Range.Value", "Range.GetIDsOfNames", "Range.Value"}));
    EXPECT_EQ(server_->Cell(1, 1), "b");
    try {
        cell.OlePropertySet("Formula", Variant("=1"));
        FAIL() << "an unknown name was accepted";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), DISP_E_UNKNOWNNAME);
    }
}

TEST(ClassRegistry, RefusesWithoutApartmentAndForUnknownClasses) {
    // A precondition: an apartment left open on this thread by an earlier test would make the
    // creation below fail for another reason, or not at all.
    ASSERT_FALSE(ApartmentInitialized());
    try {
        CreateOleObject(excel::kApplicationClassId);
        FAIL() << "created without an apartment";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), CO_E_NOTINITIALIZED);
    }
    ASSERT_TRUE(InitializeApartment());
    EXPECT_FALSE(InitializeApartment()) << "initialised once per thread";
    try {
        GetActiveObject("{12345678-0000-0000-0000-000000000000}");
        FAIL() << "an unregistered class answered";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
        EXPECT_NE(std::string(e.what()).find("{12345678-0000-0000-0000-000000000000}"), std::string::npos);
    }
    // One call is enough after two initialisations, because the refused second one does not count
    // as a level that has to be closed.
    UninitializeApartment();
    EXPECT_FALSE(ApartmentInitialized());
}
