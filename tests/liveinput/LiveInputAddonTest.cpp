// The built add-on as the program loads it: its table, and an instance that
// never had an input exited and freed as the host does.

#include <gtest/gtest.h>

#include <thread>

#include "Messenger.h"
#include "TCPlugin.h"
#include "View.h"
#include "image.h"

namespace
{

TEST(LiveInputAddon, OffersOneSourceThatExitsAndFreesBeforeAnyFrame)
{
    image_id image = load_add_on(TC_TEST_ADDONS_DIR "/LiveInput");
    ASSERT_GE(image, 0);
    void* entry = nullptr;
    ASSERT_EQ(get_image_symbol(image, "get_plugins", B_SYMBOL_TYPE_TEXT, &entry), B_OK);
    tc_plugin** table = reinterpret_cast<get_plugins_func>(entry)();
    ASSERT_NE(table[0], nullptr);
    EXPECT_EQ(table[0]->type, TC_SOURCE_PLUGIN);
    EXPECT_STREQ(table[0]->name, "Live Input");
    // A null entry ends the table, so the add-on offers exactly one plugin.
    EXPECT_EQ(table[1], nullptr);

    // The second round shows that a new instance can be made after the first was freed.
    for (int32 which = 0; which < 2; which++) {
        tc_source_args args{new BMessenger(), new BMessenger(), which};
        auto* record = static_cast<tc_source_plugin*>(table[0]->instantiate(&args));
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->getUI(record), nullptr);
        EXPECT_EQ(record->getUI(record), record->getUI(record));
        // run() occupies a thread of its own while the calls below come from this one, in no fixed
        // order to its start.
        std::thread runner([record] { record->run(record); });
        record->stop(record);
        record->start(record);
        record->lock(record);
        EXPECT_EQ(record->getFrame(record), nullptr);
        record->unlock(record);
        EXPECT_EQ(record->outputSize(record), BRect(0, 0, -1, -1));
        EXPECT_EQ(record->nextFrameTime(record), 0);
        // exit() has to make run() return, or the join would hang; free() comes after the join
        // because run() uses the record until then.
        record->exit(record);
        runner.join();
        record->free(record);
        delete record;
    }
    // The instances' code lives in the image, so it is unloaded only after both are gone.
    EXPECT_EQ(unload_add_on(image), B_OK);
}

} // namespace
