// tilo-printer-app (printer_app/printer_app.h).
#include "printer_app/printer_app.h"

int main(int argc, char* argv[]) {
  return printerAppMain(argc, argv);
}
