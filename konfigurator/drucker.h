// The choice of a printer description (*.PRT) and its copy to STANDARD.PRT.
#pragma once

// Lists the descriptions of the current directory by their first lines and installs the
// chosen one as STANDARD.PRT, whole or not at all; "Operation fehlgeschlagen." when none
// was chosen or it cannot be read or written (an existing STANDARD.PRT then stays).
void druckerwahl();
