#pragma once
// Everything a window's unit needs of the data-aware controls: the grid, the navigator, the
// data-aware label, and the call that makes one on its parent, bound to a data source, in one line
// (as forms/Layout.h makes the other controls).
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
