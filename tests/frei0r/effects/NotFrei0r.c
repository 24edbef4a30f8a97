/* A library that is no frei0r effect at all. */
__attribute__((visibility("default"))) int not_an_effect(void)
{
    return 42;
}
