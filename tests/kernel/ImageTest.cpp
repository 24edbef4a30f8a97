/*
 * Loads shared libraries with load_add_on, looks up their symbols and checks the ids and errors
 * that come back. An id is good from its load until its own unload_add_on; after that, lookups and
 * a second unload give B_BAD_IMAGE_ID. A failed load returns a negative status in place of an id,
 * and load_add_on_error holds the reason as text.
 */
#include <image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Must match the signature of fixture_answer, because the void pointer from the lookup carries no
// type.
typedef int (*answer_func)();

std::string write_text_file()
{
    std::string path = std::string(FIXTURE_DIR) + "/not-a-library.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs("this is not a library\n", file);
    std::fclose(file);
    return path;
}

} // namespace

TEST(ImageTest, LoadsALibraryAndFindsItsSymbols)
{
    image_id image = load_add_on(FIXTURE_SYMBOLS);
    ASSERT_GT(image, 0);
    void* symbol = nullptr;
    ASSERT_EQ(get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &symbol), B_OK);
    // The counter goes from 41 to 42 before it is returned, so the call and the variable read
    // below agree on 42. A second call would give 43.
    EXPECT_EQ(reinterpret_cast<answer_func>(symbol)(), 42);
    ASSERT_EQ(get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_DATA, &symbol), B_OK);
    EXPECT_EQ(*static_cast<int*>(symbol), 42);
    // B_SYMBOL_TYPE_ANY finds the variable, while asking for it as TEXT counts as a missing
    // symbol.
    EXPECT_EQ(get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_ANY, &symbol), B_OK);
    EXPECT_EQ(get_image_symbol(image, "fixture_counter", B_SYMBOL_TYPE_TEXT, &symbol),
              B_MISSING_SYMBOL);
    EXPECT_EQ(get_image_symbol(image, nullptr, B_SYMBOL_TYPE_TEXT, &symbol), B_BAD_VALUE);
    EXPECT_EQ(get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, nullptr), B_BAD_VALUE);
    EXPECT_EQ(unload_add_on(image), B_OK);
    EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
    EXPECT_EQ(get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &symbol),
              B_BAD_IMAGE_ID);
}

TEST(ImageTest, LibraryWithoutTheSymbol)
{
    image_id image = load_add_on(FIXTURE_PLAIN);
    ASSERT_GT(image, 0);
    void* symbol = nullptr;
    EXPECT_EQ(get_image_symbol(image, "fixture_answer", B_SYMBOL_TYPE_TEXT, &symbol),
              B_MISSING_SYMBOL);
    // Symbols of the libraries it depends on are not its own.
    EXPECT_EQ(get_image_symbol(image, "malloc", B_SYMBOL_TYPE_ANY, &symbol), B_MISSING_SYMBOL);
    EXPECT_EQ(get_image_symbol(image, "fixture_unrelated", B_SYMBOL_TYPE_TEXT, &symbol), B_OK);
    EXPECT_EQ(unload_add_on(image), B_OK);
}

TEST(ImageTest, EachLoadHasItsOwnId)
{
    image_id first = load_add_on(FIXTURE_SYMBOLS);
    image_id second = load_add_on(FIXTURE_SYMBOLS);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    // Both ids name the same file, so giving up the first must not take the library away from the
    // second.
    EXPECT_EQ(unload_add_on(first), B_OK);
    void* symbol = nullptr;
    EXPECT_EQ(get_image_symbol(second, "fixture_answer", B_SYMBOL_TYPE_TEXT, &symbol), B_OK);
    EXPECT_EQ(unload_add_on(second), B_OK);
}

// A failed load says why in the loader's own words; a load that works
// leaves nothing to say.
TEST(ImageTest, AFailedLoadKeepsTheLoadersReason)
{
    // Has to outlive cases, which keeps only the pointer from c_str.
    std::string text = write_text_file();
    const struct {
        const char* path;
        const char* says;
    } cases[] = {
        {text.c_str(), text.c_str()},
        {FIXTURE_DIR "/missing.so", "No such file or directory"},
        {FIXTURE_DIR, "not a regular file"},
        {"", "no path"},
    };
    for (const auto& c : cases) {
        // The reason is read before the next load, which replaces it.
        EXPECT_LT(load_add_on(c.path), 0) << c.path;
        EXPECT_NE(std::string(load_add_on_error()).find(c.says), std::string::npos)
            << c.path << ": " << load_add_on_error();
    }
    // Follows four failed loads, so an empty text shows that success clears the last reason.
    image_id image = load_add_on(FIXTURE_PLAIN);
    ASSERT_GE(image, 0);
    EXPECT_STREQ(load_add_on_error(), "");
    EXPECT_EQ(unload_add_on(image), B_OK);
}

TEST(ImageTest, AnythingButALibraryGetsANegativeId)
{
    std::string text = write_text_file();
    // The negative id is the status code itself, so these cases compare for equality and not just
    // for a value below zero.
    const struct {
        const char* path;
        status_t expected;
    } cases[] = {
        {text.c_str(), B_NOT_AN_EXECUTABLE},
        {FIXTURE_DIR, B_NOT_AN_EXECUTABLE},
        {FIXTURE_DIR "/missing.so", B_ENTRY_NOT_FOUND},
        {"", B_BAD_VALUE},
        {nullptr, B_BAD_VALUE},
        // A bare name is a file in the working directory, not a system library.
        {"libm.so.6", B_ENTRY_NOT_FOUND},
    };
    // Streaming a null char pointer is undefined, so the message puts a word in its place.
    for (const auto& c : cases)
        EXPECT_EQ(load_add_on(c.path), c.expected) << (c.path != nullptr ? c.path : "(null)");
    EXPECT_EQ(unload_add_on(-1), B_BAD_IMAGE_ID);
}
