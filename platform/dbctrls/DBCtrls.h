#pragma once
// Everything a window's unit needs of the data-aware controls: the grid, the navigator, the
// data-aware label, and their rows of the window's layout table (as forms/Layout.h makes the rest).
//
//   DBGrid1 = NewDataControl<TDBGrid>(c, DataSource1, {16, 72, 649, 217}, 0);

#include "DBGrid.h"
#include "DBNavigator.h"
#include "DBText.h"
#include "forms/Layout.h"

namespace dbctrls {

// A data-aware control placed on its parent as NewControl places any control, and bound to its
// data source.
template <class Control>
Control* NewDataControl(QWidget* parent, db::TDataSource* source, forms::TBounds bounds,
                        std::optional<int> tabOrder = {})
{
    auto* control = forms::NewControl<Control>(parent, bounds, tabOrder);
    control->SetDataSource(source);
    return control;
}

} // namespace dbctrls
