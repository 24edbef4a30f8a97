// The suite's share of the movie corpus, each file played in all three
// directions: it plays, or it is refused with why, or (a sound) it is skipped.
// bench/media/corpus plays the whole corpus, one process a file.

#include <gtest/gtest.h>

#include <algorithm>

#include "ClipMaker.h"
#include "MovieCorpus.h"

TEST(MovieCorpusTest, EveryFilePlaysOrIsRefusedWithWhy)
{
    std::string directory = clipmaker::MakeTempDir("tc-corpus-");
    ASSERT_FALSE(directory.empty());
    for (const corpus::Entry& entry : corpus::Entries(false)) {
        SCOPED_TRACE(entry.file);
        std::string path, error;
        ASSERT_TRUE(corpus::Make(directory, entry, &path, &error)) << error;
        corpus::Outcome outcome = corpus::Play(path, 20);
        EXPECT_EQ(corpus::Judge(entry, outcome), "") << outcome.note;
    }
    clipmaker::RemoveTree(directory);
}
