// A shared library that is no plug-in: the bundle loader must pass it by.

extern "C" int tallyfoldNotABundle() {
    return 42;
}
