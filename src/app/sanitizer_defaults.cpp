// Linked into the player in sanitizer builds only. The GL driver is unloaded before the leak check
// at exit, so its own leaks cannot be told from ours: the player checks none. Every other error
// the sanitizers find still ends it.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
