#pragma once
// The main window's views, one row each: the button that shows a view, what it lists, the table
// and key the record commands act on, which commands it enables, and the windows that add and
// edit its rows. A new view is a row here, its query file, and the one line of its button's
// handler (with the button and the handler declared in TForm1).

#include "forms/Forms.h"

#include <QStringList>
#include <QStringView>
#include <span>

class TForm1;

namespace views {

struct View {
    QStringView caption; // the button's, and Label2's while the view is shown
    forms::TButton* TForm1::*button;
    void (TForm1::*click)(); // the button's handler
    forms::TBounds place;    // the button's, on the right-hand panel
    int tabOrder;
    // What the view lists: a query file, or a statement made as the view is shown.
    QStringView queryFile;
    QStringList (*statement)();
    // CurrentTable and CurrentKeyField. A report has no key: it leaves CurrentKeyField as the view
    // before set it, and enables none of the record commands.
    QStringView table;
    QStringView key;
    bool returned; // "Visszahozva" enabled
    bool slip;     // the rental slip enabled
    // "Új felvétele" shows the entry window, which lists the view again as it closes; "Módosítás"
    // shows the editor at the row with that key. Null in a report.
    forms::TForm* (*entryWindow)();
    void (*editAt)(const QString& key);

    bool IsReport() const { return key.isEmpty(); }
};

// Every view, the first the one the main window opens on.
std::span<const View> All();

// The view shown by that button of the main window; throws for another button.
const View& ShownBy(const forms::TButton* button, const TForm1& form);

// The view that lists `table` with its key and its record commands; null for a name that is no
// table of the program.
const View* OfTable(const QString& table);

// The query file of the view that lists `table` (the new rental window lists three of them too).
QString QueryFileOf(const QString& table);

// The view whose rows `window` adds; null for a window that is no entry window.
const View* EnteredIn(const forms::TForm* window);

} // namespace views
