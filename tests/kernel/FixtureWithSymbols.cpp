extern "C" {

// Starts at 41, so the first fixture_answer call returns 42.
__attribute__((visibility("default"))) int fixture_counter = 41;

__attribute__((visibility("default"))) int fixture_answer()
{
    return ++fixture_counter;
}
}
