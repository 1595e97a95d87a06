/*
 * Shows a row of tool buttons and ties them to a data set through a data link. A click runs act
 * inside forms::Dispatch, which calls the matching data set method and then updateButtons;
 * BtnClick reaches act through forms::RunHandler. The link's notifications also lead to
 * updateButtons, which asks ButtonEnabled about each button. Both arrays are indexed by the
 * TNavigateBtn value, so the enum's order is also the order on the bar.
 */
#include "DBNavigator.h"

#include "forms/Application.h"
#include "forms/Dialogs.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace dbctrls {

namespace {

// The buttons' pictures: small dark glyphs on a transparent ground, drawn on a 16-unit grid at
// whatever size and pixel ratio the button asks for, so that they stay sharp above 100 %.
void paintGlyph(QPainter& p, TNavigateBtn button, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    auto triangle = [&](qreal x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (button) {
    case nbFirst:
        p.drawRect(QRectF(4, 3, 2, 10));
        triangle(6, true);
        break;
    case nbPrior:
        triangle(5, true);
        break;
    case nbNext:
        triangle(6, false);
        break;
    case nbLast:
        triangle(5, false);
        p.drawRect(QRectF(10, 3, 2, 10));
        break;
    case nbInsert:
        p.drawRect(QRectF(3, 7, 10, 2));
        p.drawRect(QRectF(7, 3, 2, 10));
        break;
    case nbDelete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case nbEdit: {
        QPainterPath path;
        path.moveTo(3, 13);
        path.lineTo(4, 10);
        path.lineTo(11, 3);
        path.lineTo(13, 5);
        path.lineTo(6, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case nbPost: {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    }
    case nbCancel: {
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    case nbRefresh: {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this starts at the top and runs 270 degrees round to the right, leaving the upper right
        // quarter open. The arrow head then sits at the top end, pointing into the gap.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(11.5, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    }
}

// QIcon asks its engine for a pixmap of the size in device pixels (logical size times the
// screen's ratio); a single 16 x 16 pixmap would be scaled up and blur.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(TNavigateBtn button, QColor colour) : button_(button), colour_(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        // Maps the 16-unit grid onto the rectangle: a 24-pixel icon gets a factor of 1.5. The save
        // and restore around it keep this transform out of the caller's later drawing.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        paintGlyph(*painter, button_, colour_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        {
            // The block ends this painter before the pixmap is returned or handed to the style.
            QPainter p(&pm);
            paint(&p, QRect(QPoint(), size), QIcon::Normal, state);
        }
        if (mode == QIcon::Normal)
            return pm;
        // Greyed the way the style greys any icon, as before.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(button_, colour_); }

private:
    TNavigateBtn button_;
    QColor colour_;
};

QColor colourOf(TNavigateBtn b)
{
    switch (b) {
    case nbPost:
        return QColor(0, 110, 0);
    case nbCancel:
        return QColor(160, 0, 0);
    case nbDelete:
    case nbInsert:
        return QColor(0, 0, 128);
    default:
        return QColor(30, 30, 30);
    }
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : TControl<QWidget>(parent)
{
    visible_.fill(true);
    for (int i = 0; i < 10; ++i) {
        const auto b = TNavigateBtn(i);
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(new GlyphIconEngine(b, colourOf(b))));
        // A click leaves the keyboard focus where it was, for instance in a field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        connect(button, &QToolButton::clicked, this, [this, b] { forms::Dispatch([this, b] { act(b); }); });
        buttons_[i] = button;
    }
    updateButtons();
}

// Detaches while the arrays and the buttons still exist, so that a notification sent on the way
// out still finds them.
TDBNavigator::~TDBNavigator() { db::TDataLink::SetDataSource(nullptr); }

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons)
{
    // The list replaces the earlier choice. Its order has no effect, and a repeated button counts
    // once.
    visible_.fill(false);
    for (TNavigateBtn b : buttons)
        visible_[b] = true;
    layoutButtons();
}

void TDBNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TDBNavigator::layoutButtons()
{
    const int count = int(std::count(visible_.begin(), visible_.end(), true));
    if (count == 0)
        return;
    // The bar's width shared out; the first buttons take the odd pixels.
    const int base = width() / count, extra = width() % count;
    int x = 0, k = 0;
    for (int i = 0; i < 10; ++i) {
        buttons_[i]->setVisible(visible_[i]);
        if (!visible_[i])
            continue;
        // i runs over all ten buttons, k over the visible ones alone, so hidden buttons take no
        // share of the spare pixels. Ten visible buttons on a width of 103 give base 10 and extra
        // 3: three of 11 pixels, then seven of 10.
        const int w = base + (k++ < extra ? 1 : 0);
        buttons_[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    db::TDataSet* ds = DataSet();
    // A data set that a lost connection closed comes back with refresh.
    if (ds && button == nbRefresh && ds->CanResume())
        return true;
    if (!ds || !ds->Active())
        return false;
    const int row = ds->RecNo();
    // Row numbers count from 0, but row 0 is the start only when RowsBeforeHeld is false.
    const bool atStart = row <= 0 && !ds->RowsBeforeHeld();
    // Rows still to be fetched keep the end open: on row 9 with 10 rows held, Next stays enabled
    // until AllFetched or Eof is true. A negative row number counts as the end.
    const bool atEnd = row < 0 || ds->Eof() || (ds->AllFetched() && row >= ds->RecordCount() - 1);
    const bool writable = ds->CanModify();
    const bool editing = ds->Editing();
    switch (button) {
    case nbFirst:
    case nbPrior:
        return !atStart;
    case nbNext:
    case nbLast:
        return !atEnd;
    case nbInsert:
        return writable;
    case nbDelete:
        return writable && !ds->IsEmpty();
    case nbEdit:
        return writable && !editing;
    case nbPost:
    case nbCancel:
        return writable && editing;
    case nbRefresh:
        return writable;
    }
    return false;
}

void TDBNavigator::updateButtons()
{
    // Whether the current row is the last needs one row of look-ahead. The buttons follow the data
    // set from inside other controls' work (the grid's, Qt's): a failure is shown once that is over.
    db::TDataSet* ds = DataSet();
    // Row 49 with 50 rows held triggers the fetch, and so does row -1 with none. DispatchDeferred
    // runs the fetch at once and puts off only the error box, so ButtonEnabled below already sees
    // its result.
    if (ds && ds->Active() && !ds->AllFetched() && ds->RecNo() >= ds->RecordCount() - 1)
        forms::DispatchDeferred([ds] { ds->FetchMore(1); });
    for (int i = 0; i < 10; ++i)
        buttons_[i]->setEnabled(ButtonEnabled(TNavigateBtn(i)));
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // At the outermost level RunHandler works like a click, with errors shown in a box; inside a
    // running handler it calls act directly, so an exception reaches the calling code instead.
    forms::RunHandler([this, button] { act(button); });
}

// Does not ask ButtonEnabled, so BtnClick on a disabled button still reaches the data set.
void TDBNavigator::act(TNavigateBtn button)
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return;
    switch (button) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        ds->Insert();
        break;
    case nbDelete:
        if (!ConfirmDelete || forms::AskDeleteRecord())
            ds->Delete();
        break;
    case nbEdit:
        ds->Edit();
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        ds->Refresh();
        break;
    }
    updateButtons();
}

} // namespace dbctrls
