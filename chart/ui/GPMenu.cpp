/*
 * Builds the chart's own popup menu and draws its items. The menu holds a fixed list of commands
 * whose actions carry a tag and a stored caption, a tools submenu, and indicator submenus that
 * AddIndicatorEntries fills from the indicator library. Action texts are left empty at creation;
 * RethinkHotKeys fills them, giving each menu level its own ASCII mnemonics through
 * AutoHotKeyTexts. A triggered action goes to MenuItemClick, which dispatches mostly on the
 * caption and calls the owning TGP, while aboutToShow runs MenuPopup to refresh the check marks.
 * TGPMenuStyle routes every menu item to MenuDrawItem, which paints a grey check column to the
 * left of a white text area.
 */
#include "GPMenu.h"

#include "FuncStr.h"
#include "GP.h"
#include "UDbcs.h"
#include "UGuardedSlot.h"
#include "UTextCodec.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

// Width of the left column that holds the check box; text is shifted past it, and items of the
// widening style grow by it.
constexpr int BoxWidth = 20;
const QColor ButtonFace(0xF0, 0xF0, 0xF0);

// The built-in names of the common-indicator menu, in its order.
constexpr std::array<const char*, 12> DefaultNames
    = { "BOLL", "DMI", "KDJ", "W&R", "BIAS", "MACD", "CCI", "CR", "MA", "RSI", "ROC", "PSY" };
// The five group menus, in their order.
constexpr std::array<const char*, 5> GroupCaptions
    = { "趋向类指标", "反趋向类指标", "能量类指标", "压力支撑指标", "其他指标" };

// A drawing-tool entry: the submenu caption and the Kind passed to TGP::BeginDrawTool.
struct TTool
{
    const char* Caption;
    int Kind;
};
constexpr std::array<TTool, 5> Tools
    = { { { "趋势线", 2 }, { "阻速线", 19 }, { "江恩角度线", 20 }, { "黄金分割线", 10 }, { "文字", 24 } } };

// The caption is kept as bytes in a dynamic property, apart from the displayed text, which carries
// '&' mnemonics; lookups and dispatch compare against this stored form.
std::string Caption(const QAction* Item)
{
    return Item->property("Caption").toByteArray().toStdString();
}

// Compares in the form FromUtf8 gives, which is the form AddItem stores.
bool Is(const std::string& Text, const char* Utf8)
{
    return Text == FromUtf8(Utf8);
}

} // namespace

// Puts a mnemonic on each caption's first ASCII letter or digit whose upper case no earlier
// caption took, and doubles a literal '&' so it shows. For "MA", "MACD", "W&R" the result is
// "&MA", "M&ACD", "&W&&R". A caption with no free ASCII key, such as a Chinese one, gets none. The
// output keeps the input order and count.
QStringList AutoHotKeyTexts(const QStringList& Captions)
{
    QString taken;
    QStringList texts;
    for (const QString& caption : Captions) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < caption.size() && at < 0; ++i) {
            const QChar key = caption[i].toUpper();
            // Keys are compared upper-cased, so 'a' and 'A' collide.
            if (key.unicode() < 0x80 && key.isLetterOrNumber() && !taken.contains(key)) {
                at = i;
                taken += key;
            }
        }
        QString text;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (i == at) {
                text += '&';
            }
            text += caption[i];
            if (caption[i] == '&') {
                text += '&';
            }
        }
        texts << text;
    }
    return texts;
}

void MenuDrawItem(QPainter& Painter, const QRect& Rect, const TMenuItemLook& Item)
{
    Painter.save();
    Painter.setPen(Qt::NoPen);
    // Unselected items and separators get the grey column on a white text area; a selected item is
    // covered by its highlight box instead.
    if (!Item.Selected || Item.Separator) {
        Painter.fillRect(Rect, ButtonFace);
        Painter.fillRect(Rect.adjusted(BoxWidth, 0, 0, 0), Qt::white);
    }
    if (Item.Separator) {
        const int y = Rect.top() + Rect.height() / 2;
        Painter.setPen(ButtonFace);
        Painter.drawLine(Rect.left() + BoxWidth, y, Rect.right(), y);
        Painter.restore();
        return;
    }
    if (Item.Selected) {
        Painter.setPen(QColor(49, 105, 198));
        Painter.setBrush(QColor(198, 211, 239));
        Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
    if (Item.Checked) {
        const QRect box(Rect.left(), Rect.top(), BoxWidth, Rect.height());
        Painter.fillRect(box.adjusted(1, 1, -1, -1), Item.Selected ? ButtonFace : QColor(0xE7, 0xE7, 0xE7));
        Painter.setPen(Qt::white);
        Painter.drawLine(box.topLeft(), box.topRight());
        Painter.drawLine(box.topLeft(), box.bottomLeft());
        Painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        Painter.drawLine(box.bottomLeft(), box.bottomRight());
        Painter.drawLine(box.topRight(), box.bottomRight());
        Painter.setPen(Qt::red);
        const int l = Rect.left(), t = Rect.top();
        // Three strokes one pixel apart make the check mark three pixels thick.
        for (int i = 0; i < 3; ++i) {
            Painter.drawLine(l + 5, t + 8 + i, l + 7, t + 10 + i);
            Painter.drawLine(l + 7, t + 10 + i, l + 12, t + 5 + i);
        }
    }
    Painter.setPen(Qt::black);
    // Text starts 3 pixels past the column and stops 11 short of the right edge, leaving room for
    // the submenu arrow.
    const QRect text = Rect.adjusted(BoxWidth + 3, 0, -11, 0);
    Painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, Item.Caption);
    if (!Item.Shortcut.isEmpty()) {
        Painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, Item.Shortcut);
    }
    Painter.restore();
}

TGPMenuStyle::TGPMenuStyle(bool Widen)
    : QProxyStyle("Fusion")
    , FWiden(Widen)
{
}

void TGPMenuStyle::drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                               const QWidget* Widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (Element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
        return;
    }
    TMenuItemLook look;
    look.Separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    look.Selected = (item->state & State_Selected) && (item->state & State_Enabled);
    look.Checked = item->checked;
    // Qt passes the shortcut after a tab in the item text; splitting there puts the caption on the
    // left and the shortcut on the right.
    const qsizetype tab = item->text.indexOf('\t');
    look.Caption = tab < 0 ? item->text : item->text.left(tab);
    look.Shortcut = tab < 0 ? QString() : item->text.mid(tab + 1);
    MenuDrawItem(*Painter, item->rect, look);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu's arrow, in the text colour.
        QStyleOptionMenuItem arrow = *item;
        arrow.rect = QRect(item->rect.right() - 12, item->rect.top(), 10, item->rect.height());
        arrow.palette.setColor(QPalette::ButtonText, Qt::black);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, Painter, Widget);
    }
}

QSize TGPMenuStyle::sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                                     const QWidget* Widget) const
{
    QSize size = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    // Only the widening style adds the column width; the group submenus use the plain one.
    if (Type == CT_MenuItem && FWiden && item && item->menuItemType != QStyleOptionMenuItem::Separator) {
        size.rwidth() += BoxWidth;
    }
    return size;
}

TGPMenu::TGPMenu(TGP* Owner)
    : QMenu(Owner)
    , FOwner(Owner)
    , FStyle(new TGPMenuStyle(true))
    , FGroupStyle(new TGPMenuStyle(false))
{
    setObjectName("FPopup");
    FStyle->setParent(this);
    FGroupStyle->setParent(this);
    setStyle(FStyle);
    setSeparatorsCollapsible(true);
    // Position i becomes tag i+1. Tags 9 and 10 are the two bar styles and are checkable, tag 12
    // holds the tool submenu, and tags 14 to 19 hold the common and five group indicator menus,
    // stored as FGroupMenus[0..5]. A "-" makes a separator.
    const std::array<const char*, 21> captions
        = { "删除指标",   "删除画线",     "-",        "缩进", "-",       "放大",     "缩小",       "-",
            "蜡烛图",     "美国线",       "-",        "画线", "-",       "常用指标", "趋向类指标", "反趋向类指标",
            "能量类指标", "压力支撑指标", "其他指标", "-",    "保存模板" };
    for (size_t i = 0; i < captions.size(); ++i) {
        QAction* item = AddItem(this, FromUtf8(captions[i]), int(i) + 1);
        const int tag = int(i) + 1;
        if (tag == 9 || tag == 10) {
            item->setCheckable(true);
        }
        if (tag == 12 || (tag >= 14 && tag <= 19)) {
            auto* sub = new QMenu(this);
            sub->setStyle(tag >= 15 ? FGroupStyle : FStyle);
            item->setMenu(sub);
            if (tag == 12) {
                for (const TTool& tool : Tools) {
                    // Tool entries carry tag 0; MenuItemClick finds them by caption.
                    AddItem(sub, FromUtf8(tool.Caption), 0);
                }
            } else {
                FGroupMenus[size_t(tag - 14)] = sub;
            }
        }
    }
    connect(this, &QMenu::aboutToShow, this, [this] { RunGuarded([&] { MenuPopup(); }); });
    // Must come last: AddItem leaves the action text empty, so captions only appear once hot keys
    // are assigned.
    RethinkHotKeys(this);
}

QAction* TGPMenu::AddItem(QMenu* Parent, const std::string& Caption, int Tag)
{
    // Separators are recorded too, with their tag and caption, and are connected like any action.
    QAction* item = Caption == "-" ? Parent->addSeparator() : Parent->addAction(QString());
    item->setData(Tag);
    item->setProperty("Caption", QByteArray::fromStdString(Caption));
    connect(item, &QAction::triggered, this, [this, item] { RunGuarded([&] { MenuItemClick(item); }); });
    FMenuItems.push_back(item);
    return item;
}

// Each menu level gets its own set of taken keys, since AutoHotKeyTexts runs once per menu;
// separators take no key and keep their text.
void TGPMenu::RethinkHotKeys(QMenu* Menu)
{
    QStringList captions;
    QList<QAction*> items;
    for (QAction* item : Menu->actions()) {
        if (!item->isSeparator()) {
            captions << ToQString(Caption(item));
            items << item;
        }
        if (item->menu()) {
            RethinkHotKeys(item->menu());
        }
    }
    const QStringList texts = AutoHotKeyTexts(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setText(texts[i]);
    }
}

// Searches linearly through every action added so far, submenus included; the first one with that
// caption wins, and the result is null when none matches.
QAction* TGPMenu::Item(const std::string& Caption) const
{
    for (QAction* item : FMenuItems) {
        if (::Caption(item) == Caption) {
            return item;
        }
    }
    return nullptr;
}

int TGPMenu::Tag(const QAction* Item)
{
    return Item->data().toInt();
}

// Each entry's tag is IndicatorTag plus its library position, which MenuItemClick reverses.
void TGPMenu::AddIndicatorEntries(const TIndicators& Library)
{
    const auto entry = [&](QMenu* Menu, int Position) {
        const TIndicator& ind = *Library.GetItem(Position);
        AddItem(Menu, ind.STitle + " " + ind.SName, IndicatorTag + Position);
    };
    // Default names missing from the library are skipped; the names that are found go to the
    // common menu in DefaultNames order, not in library order.
    for (const char* name : DefaultNames) {
        const int p = Library.IndexOf(std::string_view(name));
        if (p >= 0) {
            entry(FGroupMenus[0], p);
        }
    }
    QMenu* group = nullptr;
    // group carries over between iterations; library entries before the first known group name
    // have no group and are left out.
    for (int p = 0; p < Library.GetCount(); ++p) {
        for (size_t g = 0; g < GroupCaptions.size(); ++g) {
            if (SameText(Library.GetItem(p)->GroupName, FromUtf8(GroupCaptions[g]))) {
                group = FGroupMenus[g + 1];
            }
        }
        // An entry of no known group joins the group of the entry before it.
        if (group) {
            entry(group, p);
        }
    }
    // Runs again so that the new entries get their text.
    RethinkHotKeys(this);
}

void TGPMenu::MenuItemClick(QAction* Item)
{
    const std::string caption = Caption(Item);
    const int tag = Tag(Item);
    // Zoom and the two bar styles act even when the mouse was over no pane; every later branch
    // needs CurPane.
    if (Is(caption, "放大")) {
        FOwner->ZoomIn();
    } else if (Is(caption, "缩小")) {
        FOwner->ZoomOut();
    } else if (Is(caption, "蜡烛图") || Is(caption, "美国线")) {
        FOwner->MainPane().KStyle = Is(caption, "蜡烛图") ? ksBar : ksAmericia;
        FOwner->Redraw();
    } else if (!FOwner->CurPane()) {
        return;
    } else if (tag >= IndicatorTag && tag < IndicatorTag + 1000) {
        const TIndicators* library = FOwner->Indicators();
        if (library && tag - IndicatorTag < library->GetCount()) {
            FOwner->AddIndicator(library->GetItem(tag - IndicatorTag)->SName, true);
        }
    } else if (Is(caption, "删除指标")) {
        FOwner->ShowObjectsDialog();
    } else if (Is(caption, "保存模板")) {
        FOwner->SaveTemplate();
    } else if (Is(caption, "删除画线")) {
        FOwner->ClearLines();
    } else {
        // Reached by tool entries and by submenu holders such as 画线; only a caption listed in
        // Tools arms a tool, in ToolColour.
        for (const TTool& tool : Tools) {
            if (Is(caption, tool.Caption)) {
                FOwner->BeginDrawTool(tool.Kind, ToolColour);
            }
        }
    }
}

void TGPMenu::MenuPopup()
{
    // Outside a pane the check marks keep their last state.
    if (!FOwner->CurPane()) {
        return;
    }
    const TKStyple style = FOwner->MainPane().KStyle;
    // Mirrors the main pane's bar style, which MenuItemClick sets.
    Item(FromUtf8("蜡烛图"))->setChecked(style == ksBar);
    Item(FromUtf8("美国线"))->setChecked(style == ksAmericia);
}
