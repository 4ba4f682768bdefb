// Built into the helper programs. Under AddressSanitizer (the test builds only), its leak check
// at exit reports what the libraries beneath them leave behind, which no code of ours holds or
// could free: glib, when a table it creates as it is loaded grows, drops the old one by design,
// libxml2 2.9 leaks the text of entities when their references loop, and fontconfig loses a
// piece of its configuration as it reads it. Those reports would fail every run of a helper; a
// full unwinding of each allocation is what lets the first one be told apart (by its origin in a
// library's start-up) from a leak of ours.
#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dl_init\nleak:xmlParseEntityValue\nleak:FcInitLoadConfigAndFonts\n";
}

#endif
