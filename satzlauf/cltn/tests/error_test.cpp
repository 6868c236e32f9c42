// The error facility: standard handler, exchangeable handler, recursion guard.
#include "cltn_test_util.h"
#include "cltn/hash.h"

#include <gtest/gtest.h>

namespace {

// EXPECT_EXIT runs each raise in a child process and matches its stderr, so the exiting handler
// ends the child and not the test run. The code's upper digits pick the facility and its low
// twelve bits the message: 0x200A is facility 2, index 10, which has no entry and prints as
// decimal 8202 behind the facility's prefix, while 0x3001 finds no facility and so gets no prefix.
TEST(ErrorFacilityDeath, StandardHandlerPrintsOneLineAndExits3)
{
    // The threadsafe style starts the test binary anew for the child, which runs this test from
    // its top, so Cltn_Startup below also happens there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        void (*raise)();
        // A regular expression, hence the escaped brackets and dots; the anchors at both ends make
        // further output a mismatch.
        const char* line;
    };
    const Case cases[] = {
        {"kind check of a HashBase against TreeBase",
         [] {
             HashBase h;
             Check_Kind(&h, &TreeBase_Desc);
         },
         "^TOOLERR: \\[KINDOF\\] TreeBase ist keine Subklasse von HashBase\\.\n$"},
        {"index beyond facility 2's table", [] { Raise_Error(0x200A, 2); }, "^TOOLERR: Fehler 8202\\.\n$"},
        {"no facility 3", [] { Raise_Error(0x3001, 2); }, "^Fehler 12289\\.\n$"},
        {"NOMEM shorthand", [] { Error_No_Memory(); }, "^TOOLERR: \\[NOMEM\\] Nicht genuegend Speicher\\.\n$"},
        {"READ with a file name", [] { Raise_Error(TOOLERR_READ, 2, "a.txt"); },
         "^TOOLERR: \\[READ\\] Fehler beim Lesen von Datei a\\.txt\\.\n$"},
        {"NULL shorthand", [] { Error_Null_Pointer("RefDesc::_rptr"); },
         "^TOOLERR: \\[NULL\\] Unzulaessiger Null-Pointer: RefDesc::_rptr\n$"},
        {"abstract operation of Thing", [] {
             // Bare overrides nothing, so the call reaches Thing's own Clone.
             struct Bare : Thing {};
             Bare b;
             b.Clone();
         },
         "^TOOLERR: \\[NOTIMPL\\] Nicht implementiert: Clone\n$"},
    };
    Cltn_Startup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.raise(), ::testing::ExitedWithCode(3), c.line);
    }
}

TEST(ErrorFacilityDeath, ExplicitSeverityBecomesTheExitStatus)
{
    // GoogleTest restores its flags after each test, so the style is set here again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Cltn_Startup();
    // Severity 7 goes straight into the exit status, whereas severity 2 leaves the choice to the
    // message's own entry.
    EXPECT_EXIT(Raise_Error(TOOLERR_GENFCT, 7, "f", "x"), ::testing::ExitedWithCode(7),
                "^TOOLERR: \\[GENFCT\\] Fehler in Funktion f; x\n$");
}

TEST(ErrorFacility, SeverityOneReportsAndContinues)
{
    Cltn_Startup();
    ::testing::internal::CaptureStderr();
    // Severity 1 lets the call return, and it answers the code it was given.
    int answer = Raise_Error(TOOLERR_GENERIC, 1, 5, "x.cpp", 12, "kaputt");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "TOOLERR: [GENERIC] Fehler Nr. 5 in Datei x.cpp, Zeile 12; kaputt\n");
    EXPECT_EQ(answer, int(TOOLERR_GENERIC));
    // Code 0 is no error: nothing printed.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Raise_Error(0, 2), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ErrorFacility, HandlerIsExchangeableAndRaisesInsideItAreDropped)
{
    RecordErrors rec;
    // Static because a lambda that becomes a plain function pointer can't capture locals.
    static int inner_answer = -1;
    static int calls = 0;
    // Statics outlive the test body, so a repeated run in the same process would otherwise start
    // from the old count.
    calls = 0;
    ErrorHandler recording = Set_Error_Handler([](ErrorRecord* r) -> int {
        ++calls;
        inner_answer = Raise_Error(TOOLERR_NOMEM, 2); // dropped: answers its code at once
        return int(r->code) + 1;
    });
    EXPECT_EQ(recording, &RecordErrors::handler);
    // The handler's answer comes back through Raise_Error; the added 1 tells it apart from the
    // plain code.
    EXPECT_EQ(Raise_Error(TOOLERR_WRITE, 2, "f"), int(TOOLERR_WRITE) + 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(inner_answer, int(TOOLERR_NOMEM));
    // The flag is cleared again: the next raise reaches the handler.
    Raise_Error(TOOLERR_WRITE, 2, "f");
    EXPECT_EQ(calls, 2);
    Set_Error_Handler(recording);
}

TEST(ErrorFacility, LookupAndRegistration)
{
    Cltn_Startup();
    ErrorLookup kind = Find_Error_Message(TOOLERR_KINDOF);
    ASSERT_NE(kind.facility, nullptr);
    EXPECT_STREQ(kind.facility->prefix, "TOOLERR: ");
    ASSERT_NE(kind.message, nullptr);
    EXPECT_STREQ(kind.message->format, "[KINDOF] %s ist keine Subklasse von %s.");
    EXPECT_EQ(kind.message->severity, 3);
    // A known facility with an index past its table gives a facility without a message; an unknown
    // facility gives neither.
    ErrorLookup beyond = Find_Error_Message(0x200A);
    EXPECT_NE(beyond.facility, nullptr);
    EXPECT_EQ(beyond.message, nullptr);
    EXPECT_EQ(Find_Error_Message(0x5000).facility, nullptr);

    static const ErrorMessage mine[] = {{1, "[X] eins %d"}};
    // The registry keeps this very address, so the local must be unregistered before the test
    // returns.
    ErrorFacility five = {5, nullptr, mine, 1, nullptr};
    Register_Error_Facility(&five);
    EXPECT_EQ(Find_Error_Message(0x5000).message, &mine[0]);
    ::testing::internal::CaptureStderr();
    Raise_Error(0x5000, 2, 42); // default severity 1: continues, no prefix
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[X] eins 42\n");
    EXPECT_EQ(Unregister_Error_Facility(5), &five);
    EXPECT_EQ(Unregister_Error_Facility(5), nullptr);
    EXPECT_EQ(Find_Error_Message(0x5000).facility, nullptr);
}

TEST(ErrorFacility, UseCounterRegistersOnceAndRemovesWithTheLastUser)
{
    Cltn_Startup();
    // Counts are compared with this base, since the started library is already a user.
    unsigned base = Tool_Error_Users();
    ASSERT_GE(base, 1u); // the started library holds it
    Tool_Error_Use();
    EXPECT_EQ(Tool_Error_Users(), base + 1);
    Tool_Error_Unuse();
    EXPECT_EQ(Tool_Error_Users(), base);
    EXPECT_NE(Find_Error_Message(TOOLERR_READ).facility, nullptr);
    // The facility is listed once however many users hold it.
    ErrorFacility* f = Unregister_Error_Facility(2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Find_Error_Message(TOOLERR_READ).facility, nullptr);
    // One removal took the facility out despite its remaining users, so it's put back for the
    // tests that follow.
    Register_Error_Facility(f);
}

} // namespace
