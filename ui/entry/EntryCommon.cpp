#include "EntryCommon.h"

#include "Unit3.h"

namespace entry {

forms::TLabel* Label(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                     int fontHeight)
{
    auto* label = new forms::TLabel(parent);
    label->SetBounds(left, top, width, height);
    label->SetFontHeight(fontHeight);
    // Labels fit their text from their left edge, so no caption is cut where the font runs wider.
    label->SetAutoSize(true);
    label->SetCaption(caption);
    return label;
}

forms::TEdit* Edit(QWidget* parent, int left, int top, int width, int tabOrder)
{
    auto* edit = new forms::TEdit(parent);
    edit->SetBounds(left, top, width, 21);
    edit->SetTabOrder(tabOrder);
    return edit;
}

forms::TButton* Button(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                       int tabOrder, std::function<void()> onClick)
{
    auto* button = new forms::TButton(parent);
    button->SetCaption(caption);
    button->SetBounds(left, top, width, height);
    button->SetTabOrder(tabOrder);
    button->OnClick = std::move(onClick);
    return button;
}

bool AllFilled(std::initializer_list<QString> values)
{
    for (const QString& v : values)
        if (v.isEmpty())
            return false;
    return true;
}

void InsertRow(const QString& table, const QStringList& columns, const QStringList& names, const QStringList& values)
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(QStringLiteral("INSERT INTO ") + table +
                  (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + ')'));
    q->SQL()->Add(QStringLiteral("VALUES (:") + names.join(QStringLiteral(", :")) + ')');
    for (qsizetype i = 0; i < names.size(); ++i)
        q->ParamByName(names[i])->SetAsString(values[i]);
    q->Open();
}

} // namespace entry
