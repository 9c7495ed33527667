// The bare Qt 6 window on its own, started like the real program so that
// start-up time and memory can be compared side by side.

#include "bare_form.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareForm form;
    form.show();
    return QApplication::exec();
}
