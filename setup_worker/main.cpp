// prepare_release_assets: the setup worker. It is still being built; see INTERIM.md.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "prepare_release_assets: the setup worker is not complete yet.\n");
    return 1;
}
