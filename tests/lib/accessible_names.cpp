// Prints what a screen reader must find for the controls a user works with,
// from the form description: name and description, tab-separated, one
// control a line, in UTF-8. The AT-SPI test compares the running window with
// this.
//   accessible_names

#include "form1.h"
#include "utf8.h"

#include <cstdio>

int main()
{
    for (const auto *accessible :
         {&tracklore::form::kEdit1Accessible, &tracklore::form::kMemo1Accessible,
          &tracklore::form::kRzURLLabel1Accessible})
        std::printf("%s\t%s\n", Utf8(accessible->name).c_str(),
                    Utf8(accessible->description).c_str());
    return 0;
}
