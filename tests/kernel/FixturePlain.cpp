// Exports a single function for ImageTest's library that lacks fixture_answer.
extern "C" __attribute__((visibility("default"))) int fixture_unrelated()
{
    return 7;
}
