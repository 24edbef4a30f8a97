/*
 * Launches programs through be_roster and checks which program gets chosen, what arguments reach
 * it and what status comes back. The fixture writes a shell script to act as the mailer, and each
 * test sets TC_MAILER, and at times TC_OPENER, before calling Launch. The script runs as a
 * separate process, so its output file is how its arguments come back, and Recorded polls for that
 * file. The last test also passes a messenger, through which a looper hears of a program that
 * started and then failed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>

#include <future>

namespace
{

// A recorder program in a fresh directory: it writes each argument it gets
// on a line of "<itself>.out".
class RosterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/roster-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        fRecorder = fDir + "/recorder";
        std::ofstream script(fRecorder);
        // The lines go to a ".tmp" file that is then renamed, so ".out" is complete the moment it
        // exists. Recorded waits only for the name to appear and could otherwise read half the
        // arguments.
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                  "mv \"$0.tmp\" \"$0.out\"\n";
        script.close();
        ASSERT_EQ(chmod(fRecorder.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // The environment belongs to the process, so a value left here would leak into the next
        // test.
        unsetenv("TC_MAILER");
        unsetenv("TC_OPENER");
        std::string out = fRecorder + ".out";
        unlink(out.c_str());
        unlink(fRecorder.c_str());
        unlink((fDir + "/plain").c_str());
        // Exists only if an argument was run as shell code; rmdir just fails when it is absent. It
        // has to go before fDir, which must be empty to be removed.
        rmdir((fDir + "/injected").c_str());
        rmdir(fDir.c_str());
    }

    // The recorded arguments, waiting up to five seconds for them.
    std::vector<std::string> Recorded()
    {
        std::string out = fRecorder + ".out";
        // 500 naps of 10000 microseconds make the five seconds. On a timeout the stream fails to
        // open and the result is empty, so the caller's comparison fails instead of hanging.
        for (int i = 0; i < 500 && access(out.c_str(), F_OK) != 0; i++)
            snooze(10000);
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string fDir;
    std::string fRecorder;
};

TEST_F(RosterTest, MailerGetsTheArgumentsVerbatim)
{
    setenv("TC_MAILER", fRecorder.c_str(), 1);
    std::string injected = fDir + "/injected";
    // A shell would split this at the semicolon, make the directory and expand $(id). The
    // directory is looked for only after Recorded returns, when the program has already run.
    std::string mailto = "mailto:author@example.com?subject=Hi; mkdir " + injected + " $(id)";
    const char* args[] = {mailto.c_str(), "two words"};
    team_id team = -1;
    ASSERT_EQ(be_roster->Launch("text/x-email", 2, args, &team), B_OK);
    EXPECT_GT(team, 0);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{mailto, "two words"}));
    EXPECT_NE(access(injected.c_str(), F_OK), 0);
}

TEST_F(RosterTest, MailOptionsAreSpelledForTheDesktopMailer)
{
    setenv("TC_MAILER", fRecorder.c_str(), 1);
    const char* args[] = {"mailto:author@example.com", "-subject", "Tapioca Circus!"};
    ASSERT_EQ(be_roster->Launch("text/x-email", 3, args), B_OK);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"mailto:author@example.com", "--subject",
                                                    "Tapioca Circus!"}));
}

TEST_F(RosterTest, ProgramChoiceByTypeAndMailtoArgument)
{
    setenv("TC_MAILER", fRecorder.c_str(), 1);
    // With the opener missing, a launch that goes to it must fail. The mailto argument therefore
    // reaches the recorder despite its generic type, while the clip ends in an error.
    setenv("TC_OPENER", "/nonexistent/opener", 1);
    const char* mailto[] = {"mailto:someone@example.com"};
    ASSERT_EQ(be_roster->Launch("application/octet-stream", 1, mailto), B_OK);
    EXPECT_EQ(Recorded(), std::vector<std::string>{"mailto:someone@example.com"});

    const char* file[] = {"/tmp/clip.mp4"};
    EXPECT_EQ(be_roster->Launch("video/mp4", 1, file), B_LAUNCH_FAILED_NO_PREFERRED_APP);
}

TEST_F(RosterTest, MissingOrBrokenProgramFails)
{
    const char* args[] = {"mailto:a@example.com"};
    setenv("TC_MAILER", "/nonexistent/mailer", 1);
    EXPECT_EQ(be_roster->Launch("text/x-email", 1, args), B_LAUNCH_FAILED_NO_PREFERRED_APP);

    std::string plain = fDir + "/plain";
    // The temporary stream closes at the end of this statement, so the file is whole before
    // Launch. It exists but has no execute bit, which gives B_LAUNCH_FAILED, unlike the missing
    // path above.
    std::ofstream(plain) << "not a program\n";
    setenv("TC_MAILER", plain.c_str(), 1);
    EXPECT_EQ(be_roster->Launch("text/x-email", 1, args), B_LAUNCH_FAILED);

    EXPECT_EQ(be_roster->Launch(nullptr, 1, args), B_BAD_VALUE);
    const char* holes[] = {nullptr};
    EXPECT_EQ(be_roster->Launch("text/x-email", 1, holes), B_BAD_VALUE);
}

// Hears the failure of a program that started.
class FailureLooper : public BLooper
{
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'fail')
            return BLooper::MessageReceived(message);
        int32 status = -1;
        message->FindInt32("status", &status);
        const char* launch = "";
        message->FindString("launch", &launch);
        // A promise takes one value; a second 'fail' message would make set_value throw.
        told.set_value(std::string(launch) + " " + std::to_string(status));
    }
    std::promise<std::string> told;
};

TEST_F(RosterTest, AProgramThatStartsAndFailsIsToldAbout)
{
    auto* looper = new FailureLooper;
    looper->Run();
    std::future<std::string> told = looper->told.get_future();
    const char* args[] = {"mailto:a@example.com"};
    BMessage failure('fail');

    // The "launch" string tells the two launches apart. If the recorder's success were reported
    // too, its message would fill the promise first and the final comparison would fail.
    failure.AddString("launch", "recorder");
    setenv("TC_MAILER", fRecorder.c_str(), 1);
    ASSERT_EQ(be_roster->Launch("text/x-email", 1, args, BMessenger(looper), failure), B_OK);
    ASSERT_EQ(Recorded().size(), 1u);

    failure.ReplaceString("launch", "false");
    setenv("TC_MAILER", "false", 1);
    ASSERT_EQ(be_roster->Launch("text/x-email", 1, args, BMessenger(looper), failure), B_OK);
    ASSERT_EQ(told.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Only the failing launch is told about, with the program's status.
    EXPECT_EQ(told.get(), "false 1");
    // Quit needs the looper locked and also deletes it, so there is no delete here.
    looper->Lock();
    looper->Quit();
}

} // namespace
