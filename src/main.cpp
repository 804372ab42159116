#include <string_view>

#include "lib.hpp"
#include "shell/run.hpp"

#ifdef TESSAVOL_E2E
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") tessavol::shell::allow_automation();
#else
int main() {
#endif
  tessavol::apply_display_environment();
  tessavol::shell::run();
}
