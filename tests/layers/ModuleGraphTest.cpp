// The kit's layers hold: no module includes one on its own level or above,
// so no two modules include each other, and no module reaches another's
// private headers. The checker itself is tried first on small trees.

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "ModuleGraph.h"

namespace fs = std::filesystem;

namespace
{

// Lowest first; a module may include only modules on a lower level.
const ModuleLevels kKitLevels = {
    {"support", 0}, {"kernel", 1},  {"storage", 2},   {"graphics", 2}, {"app", 3},
    {"media", 3},   {"display", 4}, {"interface", 5}, {"game", 6},
};

// A kit of two modules, low and high, in a folder of its own.
class SmallKit
{
public:
    SmallKit()
    {
        char name[] = "/tmp/kit-layers-XXXXXX";
        fRoot = mkdtemp(name);
        Write("low/include/Low.h", "#pragma once\n#include <vector>\n");
        Write("low/private/Hidden.h", "#pragma once\n");
        Write("low/Low.cpp", "#include \"Low.h\"\n#include \"private/Hidden.h\"\n");
        Write("high/include/High.h", "#pragma once\n#include \"Low.h\"\n");
        Write("high/private/Secret.h", "#pragma once\n");
        Write("high/part/Part.h", "#pragma once\n");
        Write("high/part/Part.cpp", "#include \"Part.h\"\n#include \"private/Secret.h\"\n");
    }
    ~SmallKit() { fs::remove_all(fRoot); }

    void Write(const std::string& file, const std::string& text)
    {
        fs::create_directories((fRoot / file).parent_path());
        std::ofstream(fRoot / file) << text;
    }
    const fs::path& Root() const { return fRoot; }

private:
    fs::path fRoot;
};

const ModuleLevels kSmallLevels = {{"low", 0}, {"high", 1}};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ModuleGraphTest, AnOrderedKitPasses)
{
    SmallKit kit;
    ModuleGraph graph = ModuleGraph::Read(kit.Root());
    EXPECT_EQ(graph.Modules(), (std::set<std::string>{"high", "low"}));
    EXPECT_EQ(graph.Uses().at("high"), (std::set<std::string>{"low"}));
    EXPECT_EQ(joined(graph.Problems(kSmallLevels)), "");
    EXPECT_EQ(graph.Cycle(), "");
}

TEST(ModuleGraphTest, EachBrokenRuleIsNamed)
{
    struct Case {
        const char* file;
        const char* text;
        const char* problem;
    } cases[] = {
        {"low/Up.cpp", "#include \"High.h\"\n",
         "low includes \"High.h\" of high, which is not below it"},
        {"low/Peek.cpp", "#include \"../high/private/Secret.h\"\n", "reaches out of its folder"},
        {"low/Old.cpp", "#include \"high/private/Secret.h\"\n", "names the folder of module high"},
        {"low/Other.cpp", "#include \"private/Secret.h\"\n", "which low does not have"},
        {"high/include/Leak.h", "#include \"private/Secret.h\"\n", "is a public header"},
        {"low/include/High.h", "#pragma once\n",
         "\"High.h\" is a public name of both high and low"},
        {"extra/Extra.cpp", "#include \"Low.h\"\n", "module extra has no place in the layers"},
    };
    for (const Case& c : cases) {
        SmallKit kit;
        kit.Write(c.file, c.text);
        std::string problems = joined(ModuleGraph::Read(kit.Root()).Problems(kSmallLevels));
        EXPECT_NE(problems.find(c.problem), std::string::npos) << c.file << ":\n" << problems;
    }
}

TEST(ModuleGraphTest, ModulesThatIncludeEachOtherAreACycle)
{
    SmallKit kit;
    kit.Write("low/Up.cpp", "#include \"High.h\"\n");
    EXPECT_EQ(ModuleGraph::Read(kit.Root()).Cycle(), "high -> low -> high");
}

TEST(ModuleGraphTest, TheKitKeepsItsLayers)
{
    ModuleGraph graph = ModuleGraph::Read(KIT_SOURCE_DIR);
    EXPECT_EQ(joined(graph.Problems(kKitLevels)), "");
    EXPECT_EQ(graph.Cycle(), "");
    // The scan saw the kit's real ties, not an empty tree.
    EXPECT_EQ(graph.Modules().size(), kKitLevels.size());
    EXPECT_TRUE(graph.Uses().at("interface").count("display"));
    EXPECT_TRUE(graph.Uses().at("display").count("app"));
}

} // namespace
