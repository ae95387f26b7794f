// The About dialog (see about_win.h).
#include "linkbench/shell/about_win.h"

#include "linkbench/resources/resource.h"

AboutDialog::AboutDialog() : dlgkit::Dialog(IDD_ABOUT) {}
