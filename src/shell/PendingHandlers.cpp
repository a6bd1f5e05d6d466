// Commands whose subsystems are still to come: until then the buttons do
// nothing. Each subsystem removes its handler here when it defines it.
#include "shell/TForm1.h"

namespace tokoroya::shell {

void TForm1::Button1Click() {}

} // namespace tokoroya::shell
