#include "editor/AboutWindow.h"

AboutWindow::AboutWindow() = default;
AboutWindow::~AboutWindow() = default;

void AboutWindow::show() {}
void AboutWindow::hide() {}
