// The zarvo player.
#include "app/fatal.h"
#include "app/shell.h"

int main() {
  return zarvo::app::run_guarded([] { return zarvo::app::shell_run(); });
}
