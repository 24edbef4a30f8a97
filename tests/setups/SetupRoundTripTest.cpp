#include <algorithm>
#include <fstream>
#include <sstream>

#include <InputDefs.h>

#include "FileText.h"
#include "SetupShow.h"

namespace
{

class SetupRoundTripTest : public SetupShow
{
};

TEST_F(SetupRoundTripTest, AShowSavedOpensAgainExactlyAfterARestart)
{
    BuildShow();
    const ShowState built = ReadState();
    // The gestures changed what the set-up must carry.
    ASSERT_EQ(built.filterRows, (std::vector<std::string>{"Invert Filter", "Channel Whacker Filter",
                                                          "Invert Filter"}));
    ASSERT_EQ(built.clips.size(), 3u);
    EXPECT_EQ(built.clips.back(), "playing 1");
    EXPECT_NE(built.clips[0].find("dir 1"), std::string::npos) << built.clips[0];
    EXPECT_EQ(built.clips[0].find(" 0-40 "), std::string::npos) << built.clips[0];
    EXPECT_EQ(std::find(built.values.begin(), built.values.end(), "alpha 127"), built.values.end())
        << "the mixer's slider did not move";
    const std::vector<uint8> before = OutputPicture();
    ASSERT_NE(std::count(before.begin(), before.end(), 0), std::ptrdiff_t(before.size()))
        << "no picture reached the output";

    const std::string saved = SaveWithPanel();
    WaitForKeeper();
    EXPECT_EQ(SetupAlert(), nullptr);

    Restart();
    ASSERT_TRUE(PatchBayHolds(0, false, 0));
    OpenWithPanel("Show.tcsetup");
    WaitForKeeper();
    EXPECT_EQ(WindowTitled("Set-up"), nullptr) << AlertText(WindowTitled("Set-up"));
    ASSERT_TRUE(PatchBayHolds(2, true, 3));
    EXPECT_EQ(ReadState(), built);
    // The sources' first frames come as they start; then every picture
    // through the same chain is the one before, bit for bit.
    EXPECT_TRUE(WaitUntil([&] { return OutputPicture() == before; }, 20000000))
        << "the same chain gives another picture";

    // Saved again unchanged, the set-up says the same.
    const std::string first = file_text(saved);
    ActivatePatchBay();
    screen->TypeKey("s", B_COMMAND_KEY);
    WaitForKeeper();
    EXPECT_EQ(file_text(saved), first);
}

} // namespace
