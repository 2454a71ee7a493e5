// The chart's popup menu: zoom, bar style, removal of indicators and drawings, the drawing tools, the
// indicator menus filled from the library and the template save, drawn in the chart's own menu look.
#pragma once

#include <QMenu>
#include <QProxyStyle>

#include <array>
#include <string>
#include <vector>

class TGP;
class TIndicators;

// How one menu item is drawn.
struct TMenuItemLook
{
    bool Separator = false;
    bool Selected = false;
    bool Checked = false;
    QString Caption;
    QString Shortcut;
};

// The texts of one menu's items with automatic hot keys: each caption marks the first letter or digit that no
// item before it in the menu took (a caption without a free one gets none); "&" shows as itself.
QStringList AutoHotKeyTexts(const QStringList& Captions);

// Paints one item into Rect: a 20-pixel box at the left (the check mark), the caption and the shortcut.
void MenuDrawItem(QPainter& Painter, const QRect& Rect, const TMenuItemLook& Item);

// The look of the chart's menus; Widen adds 20 pixels to every item that is no separator.
class TGPMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit TGPMenuStyle(bool Widen);
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget = nullptr) const override;
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget = nullptr) const override;

private:
    bool FWiden;
};

class TGPMenu : public QMenu
{
    Q_OBJECT
public:
    // Tag of the first indicator entry: 8000 + the entry's position in the library.
    static constexpr int IndicatorTag = 8000;
    static constexpr int ToolColour = 0xC0C0C0;

    explicit TGPMenu(TGP* Owner);

    // Adds the indicator entries: the common names the library holds, then every entry in its group.
    void AddIndicatorEntries(const TIndicators& Library);
    // Every item the menu made, in the order made.
    const std::vector<QAction*>& MenuItems() const { return FMenuItems; }
    // The first item of that caption (code-page text), or null.
    QAction* Item(const std::string& Caption) const;
    // 0: the common indicators; 1 .. 5: the five groups.
    QMenu* GroupMenu(int Index) const { return FGroupMenus[size_t(Index)]; }
    static int Tag(const QAction* Item);

    void MenuItemClick(QAction* Item);
    void MenuPopup();

private:
    QAction* AddItem(QMenu* Parent, const std::string& Caption, int Tag);
    // Gives the items of the menu and of its submenus their hot keys anew.
    void RethinkHotKeys(QMenu* Menu);

    TGP* FOwner;
    TGPMenuStyle* FStyle;
    TGPMenuStyle* FGroupStyle;
    std::vector<QAction*> FMenuItems;
    std::array<QMenu*, 6> FGroupMenus {};
};
