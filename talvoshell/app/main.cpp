// talvo-catalog [event [shooter]]: the catalog browser, at the catalog's root or at the folder named.
#include "platform/com/ClassTable.h"
#include "talvodata/Register.h"
#include "talvoshell/CatalogBrowser.h"
#include "talvoshell/CatalogWindow.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    talvodata::registerClasses(platform::com::ClassTable::instance()); // Renaming re-saves practices.
    std::vector<std::u16string> folderNames;
    for (int i = 1; i < argc && i <= 2; ++i) {
        folderNames.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
    }
    int result = 0;
    {
        const talvoshell::CatalogBrowser browser(folderNames);
        browser.window().show();
        result = QApplication::exec();
    }
    platform::com::ClassTable::instance().clear();
    return result;
}
