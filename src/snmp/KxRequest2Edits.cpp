/*
 * Binds the variables of a request's list to a window's edit boxes, combo boxes, radio groups and
 * check boxes, and, for a table, to a list view whose rows are read rows. The bind methods record
 * each binding in m_bindings, validate its controls, fill option controls and connect change
 * signals, so that typing or selecting marks the variable as entered. ShowValues writes variable
 * values into the controls under m_showing, which keeps those changes from counting as entries,
 * and ReadValues assembles the controls back into the values. UnknownValues uses the entered set
 * and the last read's outcome to name the values a write may not send.
 */
#include "KxRequest2Edits.h"

#include "KxErrors.h"
#include "KxNumList.h"
#include "KxRadioGroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace {

// "%" followed by a type letter starts one edit box's format item.
int specifierCount(const QString &format)
{
    // Counts "%" followed by one of s, h, i, u, f or n: "%i.%i" gives 2; a "%" as the last
    // character is not counted.
    int count = 0;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) == u'%' && QStringLiteral("shiufn").contains(format.at(i + 1)))
            ++count;
    }
    return count;
}

} // namespace

KxSNMPRequest2Edits::KxSNMPRequest2Edits(QWidget *owner)
    : KxSNMPRequest2Controls(owner), m_constraint(owner, true)
{
}

KxSNMPRequest2Edits::~KxSNMPRequest2Edits()
{
    // Disabled first so that answers still arriving while the request waits in its destructor are
    // dropped; then the signal connections, whose handlers capture this object, are cut, and the
    // list view gets back the select handler it had before binding.
    Request.Enabled = false;
    for (const QMetaObject::Connection &c : m_watches)
        QObject::disconnect(c);
    if (m_list)
        KxEvents::SetOnSelectItem(m_list, m_savedSelect);
}

void KxSNMPRequest2Edits::BindPart(int variable, int offset, unsigned syntax,
                                   const KxOptionList *options,
                                   const std::vector<QWidget *> &controls, const QString &format)
{
    KxBindingValues::CheckOffset(offset);
    const KxSNMPVariable &v = Request.VarList[variable];
    KxBinding b;
    b.variable = variable;
    b.offset = offset;
    b.syntax = syntax;
    // Explicit options win; otherwise the variable's own option list applies only when the binding
    // covers the whole value.
    b.options = options ? options : (b.Whole(v) ? v.OptionList : nullptr);
    for (QWidget *c : controls)
        b.controls.emplace_back(c);
    b.controlCount = int(b.controls.size());
    if (b.controls.empty())
        ThrowKx(KxCode::NotEnoughControls);
    const KxBinding::Kind kind = b.kind();
    if (kind == KxBinding::ComboBox || kind == KxBinding::RadioGroup) {
        if (!b.options)
            ThrowKx(KxCode::NoOptionList);
        // A text-prefix option list needs at least two controls.
        if (b.options->kind() == KxOptionList::TextPrefixes && b.controls.size() < 2)
            ThrowKx(KxCode::NotEnoughControls);
        // The first control is treated as a combo box if it is one, otherwise as a radio group;
        // the combo is made non-editable so only listed options can be chosen.
        if (auto *combo = qobject_cast<QComboBox *>(controls.front())) {
            combo->setEditable(false);
            b.options->Fill(combo);
        } else {
            static_cast<KxRadioGroup *>(controls.front())->Fill(*b.options);
        }
    }
    // Only the QLineEdits among the controls are handed to the format constraint.
    if (kind == KxBinding::EditBox && !format.isEmpty()) {
        std::vector<QLineEdit *> edits;
        for (QWidget *c : controls) {
            if (auto *edit = qobject_cast<QLineEdit *>(c))
                edits.push_back(edit);
        }
        m_constraint.add(format, edits);
    }
    m_bindings.push_back(std::move(b));
    WatchEntries(variable, controls);
}

void KxSNMPRequest2Edits::WatchEntries(int variable, const std::vector<QWidget *> &controls)
{
    // A value the user typed or the screen's own rules set since the read is known; one
    // the layer shows from a read (a failed one leaves it empty or stale) is not.
    const auto entered = [this, variable] {
        if (!m_showing)
            m_entered.insert(variable);
    };
    for (QWidget *c : controls) {
        // One signal per control type; the connections are kept so the destructor can cut them.
        if (auto *edit = qobject_cast<QLineEdit *>(c))
            m_watches.push_back(QObject::connect(edit, &QLineEdit::textChanged, entered));
        else if (auto *combo = qobject_cast<QComboBox *>(c))
            m_watches.push_back(QObject::connect(combo, &QComboBox::currentIndexChanged, entered));
        else if (auto *button = qobject_cast<QAbstractButton *>(c))
            m_watches.push_back(QObject::connect(button, &QAbstractButton::toggled, entered));
        else if (auto *group = qobject_cast<KxRadioGroup *>(c))
            m_watches.push_back(QObject::connect(group, &KxRadioGroup::itemIndexChanged, entered));
    }
}

std::vector<int> KxSNMPRequest2Edits::UnknownValues() const
{
    const KxSNMPVarList &list = Request.VarList;
    // True while a read asked for has not ended without error.
    const bool stale = !ReadOk();
    std::vector<int> unknown;
    for (int i = 0; i < list.count(); ++i) {
        if (!list.Settable(i))
            continue;
        bool bound = false;
        bool unselected = false;
        for (const KxBinding &b : m_bindings) {
            if (b.variable != i)
                continue;
            bound = true;
            QWidget *first = b.controls.empty() ? nullptr : b.controls.front().data();
            if (auto *combo = qobject_cast<QComboBox *>(first))
                unselected = unselected || combo->currentIndex() < 0;
            else if (auto *group = qobject_cast<KxRadioGroup *>(first))
                unselected = unselected || group->itemIndex() < 0;
        }
        // A combo box that selects nothing would be written as its first option.
        if (bound && (unselected || (stale && !m_entered.count(i))))
            unknown.push_back(i);
    }
    return unknown;
}

void KxSNMPRequest2Edits::BindControl(int variable, QWidget *control, QLineEdit *second)
{
    const unsigned syntax = Request.VarList[variable].Syntax;
    std::vector<QWidget *> controls{control};
    if (second)
        controls.push_back(second);
    BindPart(variable, 0, syntax, nullptr, controls);
}

void KxSNMPRequest2Edits::BindControl(int variable, const QString &format,
                                      const std::vector<QLineEdit *> &edits)
{
    // Needs at least one edit and at least as many as the format has items; only the first
    // max(items, 1) are bound, so "%i.%i" with three edits binds two, and a format without items
    // binds one.
    const int needed = specifierCount(format);
    if (int(edits.size()) < needed || edits.empty())
        ThrowKx(KxCode::NotEnoughControls);
    std::vector<QWidget *> controls(edits.begin(), edits.begin() + std::max(needed, 1));
    BindPart(variable, 0, Request.VarList[variable].Syntax, nullptr, controls, format);
}

void KxSNMPRequest2Edits::BindBits(int variable, const QString &positions,
                                   const std::vector<QWidget *> &checks)
{
    // Positions are a comma list: "0,3" gives two bits and needs at least two check boxes, matched
    // by position.
    KxNumList<int> list(',');
    list.parse(positions);
    KxBinding b;
    b.variable = variable;
    b.syntax = Request.VarList[variable].Syntax;
    b.hasBits = true;
    b.bits = list.values();
    for (QWidget *c : checks)
        b.controls.emplace_back(c);
    b.controlCount = int(b.controls.size());
    if (b.controls.size() < b.bits.size())
        ThrowKx(KxCode::NotEnoughControls);
    m_bindings.push_back(std::move(b));
    WatchEntries(variable, checks);
}

void KxSNMPRequest2Edits::UnbindVariable(int variable)
{
    // Removes every binding of the variable and takes its edit boxes out of the format constraint.
    for (auto it = m_bindings.begin(); it != m_bindings.end();) {
        if (it->variable != variable) {
            ++it;
            continue;
        }
        for (const QPointer<QWidget> &c : it->controls) {
            if (auto *edit = qobject_cast<QLineEdit *>(c.data()))
                m_constraint.remove(edit);
        }
        it = m_bindings.erase(it);
    }
}

void KxSNMPRequest2Edits::ShowValues(int variable)
{
    // Restored to its former value when the method returns, even after an early exit.
    const QScopedValueRollback showing(m_showing, true);
    for (const KxBinding &b : m_bindings) {
        if (variable != -1 && b.variable != variable)
            continue;
        const KxSNMPVariable &v = Request.VarList[b.variable];
        // Variables a write marked as excluded keep whatever the controls show.
        if (v.Access & KxAccess::Excluded)
            continue;
        KxBindingValues::Show(b, v);
    }
}

void KxSNMPRequest2Edits::ReadValues(int variable)
{
    KxSNMPVarList &list = Request.VarList;
    for (int i = 0; i < list.count(); ++i) {
        if ((variable != -1 && i != variable) || !list.Settable(i))
            continue;
        KxSNMPVariable &v = list[i];
        // The current value, mapped through the option list from text to value, becomes the image
        // each binding writes its part into.
        QByteArray image = TextToImage(v.Syntax, v.OptionList ? v.OptionList->TextToValue(v.Value) : v.Value);
        bool bound = false;
        for (const KxBinding &b : m_bindings) {
            if (b.variable != i)
                continue;
            // The first binding of a whole value starts afresh: nothing of the old
            // value may survive behind a shorter text.
            if (!bound && (v.Syntax == KxSyntax::DisplayString || b.Whole(v)))
                image.clear();
            KxBindingValues::Read(b, image);
            bound = true;
        }
        // Only variables with a binding get a new value; the rest keep theirs.
        if (bound) {
            const QString text = ImageToText(v.Syntax, image);
            v.Value = v.OptionList ? v.OptionList->ValueToText(text) : text;
        }
    }
}

// ---- list view ---------------------------------------------------------------

std::vector<int> KxSNMPRequest2Edits::ColumnVariables() const
{
    const KxSNMPVarList &list = Request.VarList;
    // Hidden columns come first, then shown ones, each in list order, so the first
    // HiddenColumnCount view columns are the hidden ones: hidden 0 and shown 1, 2 give [0, 1, 2].
    std::vector<int> columns;
    for (int i = 0; i < list.count(); ++i) {
        if (list.HiddenColumn(i))
            columns.push_back(i);
    }
    for (int i = 0; i < list.count(); ++i) {
        if (list.ShownColumn(i))
            columns.push_back(i);
    }
    return columns;
}

void KxSNMPRequest2Edits::BindListView(QTreeWidget *list, bool selectToEdit)
{
    m_list = list;
    SelectToEdit = selectToEdit;
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setAlternatingRowColors(true);
    list->setAllColumnsShowFocus(true);
    // A fresh tree has one unnamed column; a list view starts with none.
    if (list->columnCount() == 1 && list->headerItem()->text(0) == QLatin1String("1"))
        list->setColumnCount(0);
    // The previous handler is kept, called from SelectItem and put back by the destructor.
    m_savedSelect = KxEvents::OnSelectItem(list);
    KxEvents::SetOnSelectItem(list, [this](QTreeWidgetItem *item, bool selected) {
        SelectItem(item, selected);
    });
    SetUpColumns();
}

void KxSNMPRequest2Edits::SetUpColumns()
{
    const KxSNMPVarList &list = Request.VarList;
    const int hidden = list.HiddenColumnCount();
    const int wanted = hidden + list.ShownColumnCount();
    // Rebuilt only when the view has fewer columns than needed: one hidden and three shown need
    // four.
    if (!m_list || m_list->columnCount() >= wanted)
        return;
    m_list->setColumnCount(0);
    const std::vector<int> columns = ColumnVariables();
    QStringList captions;
    for (int i : columns)
        captions.append(list[i].Name);
    m_list->setHeaderLabels(captions);
    for (int c = 0; c < int(columns.size()); ++c) {
        if (c < hidden) {
            m_list->setColumnWidth(c, 0);
            m_list->setColumnHidden(c, true);
        } else {
            m_list->setColumnHidden(c, false);
            m_list->resizeColumnToContents(c);
        }
    }
}

QStringList KxSNMPRequest2Edits::RowTexts() const
{
    QStringList texts;
    for (int i : ColumnVariables())
        texts.append(Request.VarList[i].Value);
    return texts;
}

void KxSNMPRequest2Edits::SelectItem(QTreeWidgetItem *item, bool selected)
{
    // The previous handler sees every change, deselection included.
    if (m_savedSelect)
        m_savedSelect(item, selected);
    if (!selected || !m_list)
        return;
    if (SelectToEdit)
        SetControlsEnabled(true);
    const std::vector<int> columns = ColumnVariables();
    // Cells are copied to the column variables by position, up to whichever of the two is shorter.
    for (int c = 0; c < int(columns.size()) && c < item->columnCount(); ++c)
        Request.VarList[columns[size_t(c)]].Value = item->text(c);
    ShowValues(-1);
}

void KxSNMPRequest2Edits::SetControlsEnabled(bool enabled)
{
    for (const KxBinding &b : m_bindings) {
        for (const QPointer<QWidget> &c : b.controls) {
            if (c)
                c->setEnabled(enabled);
        }
    }
}

// ---- the transfer's steps ------------------------------------------------------

void KxSNMPRequest2Edits::BeforeGet()
{
    // A new read starts the entered set over, and the list view loses its old rows so the read
    // appends afresh.
    m_entered.clear();
    if (m_list) {
        SetUpColumns();
        m_list->clear();
    }
    if (BeforeGetHook)
        BeforeGetHook();
}

void KxSNMPRequest2Edits::BeforeSet()
{
    if (BeforeSetHook)
        BeforeSetHook();
}

void KxSNMPRequest2Edits::ShowRow()
{
    if (!m_list) {
        ShowValues(-1);
        return;
    }
    // Each passing row becomes one new item holding the column variables' values.
    m_list->addTopLevelItem(new QTreeWidgetItem(RowTexts()));
    m_list->viewport()->update();
}

void KxSNMPRequest2Edits::ReadControls()
{
    KxSNMPVarList &list = Request.VarList;
    // Values start empty; the selected row then fills the column variables and the bound controls
    // overwrite the settable ones.
    for (int i = 0; i < list.count(); ++i)
        list[i].Value.clear();
    if (m_list) {
        if (QTreeWidgetItem *row = m_list->selectedItems().value(0)) {
            const std::vector<int> columns = ColumnVariables();
            for (int c = 0; c < int(columns.size()) && c < row->columnCount(); ++c)
                list[columns[size_t(c)]].Value = row->text(c);
        }
    }
    ReadValues(-1);
}

void KxSNMPRequest2Edits::AfterGet()
{
    // A select-to-edit table read leaves the controls disabled until a row is selected, which
    // enables them and shows its values.
    if (m_list && SelectToEdit && Request.VarList.ItemType == KxItemType::Table)
        SetControlsEnabled(false);
    if (AfterGetHook)
        AfterGetHook();
}

void KxSNMPRequest2Edits::AfterSet()
{
    if (AfterSetHook)
        AfterSetHook();
}
