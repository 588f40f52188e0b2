#pragma once
// An ordered list of (text, object) lines.  The universe keeps its records in
// such lists: the text is the key others look records up by (a decimal id, a
// name, or "id=name"), and list order is load order, which decides every
// tie-break.  TObjectList never owns its objects; TRecordList owns them.
#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class TObjectList {
public:
    struct TLine {
        QString Text;
        T* Object = nullptr;
    };

    int Count() const { return int(Lines.size()); }
    bool IsEmpty() const { return Lines.empty(); }
    const QString& Strings(int i) const { return Lines[size_t(i)].Text; }
    T* Objects(int i) const { return Lines[size_t(i)].Object; }
    T* Last() const { return Lines.empty() ? nullptr : Lines.back().Object; }

    int Add(const QString& Text, T* Object)
    {
        Lines.push_back({Text, Object});
        return int(Lines.size()) - 1;
    }
    void Insert(int Index, const QString& Text, T* Object)
    {
        Lines.insert(Lines.begin() + Index, TLine{Text, Object});
    }
    void Delete(int Index) { Lines.erase(Lines.begin() + Index); }
    void SetString(int Index, const QString& Text) { Lines[size_t(Index)].Text = Text; }
    void Clear() { Lines.clear(); }
    void Reserve(int n) { Lines.reserve(size_t(n)); }

    // First line whose text equals Text, ignoring letter case as the
    // program's lists always have; -1 when none.
    int IndexOf(const QString& Text) const
    {
        for (size_t i = 0; i < Lines.size(); ++i)
            if (Lines[i].Text.compare(Text, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    int IndexOfObject(const T* Object) const
    {
        for (size_t i = 0; i < Lines.size(); ++i)
            if (Lines[i].Object == Object)
                return int(i);
        return -1;
    }

    // For "name=value" lines: the value of the first line whose name is Name.
    QString Values(const QString& Name) const
    {
        for (const TLine& line : Lines) {
            const qsizetype eq = line.Text.indexOf(QLatin1Char('='));
            if (eq >= 0 && QStringView(line.Text).left(eq).compare(Name, Qt::CaseInsensitive) == 0)
                return line.Text.mid(eq + 1);
        }
        return {};
    }

    // Stable sort by text, ignoring case.
    void SortCaseInsensitive()
    {
        std::stable_sort(Lines.begin(), Lines.end(), [](const TLine& a, const TLine& b) {
            return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
        });
    }

    auto begin() const { return Lines.begin(); }
    auto end() const { return Lines.end(); }

private:
    std::vector<TLine> Lines;
};

// A TObjectList that owns its objects: they live as long as their line, and
// the list hands out plain pointers that stay valid until then.  Objects keep
// their own allocation, so a pointer never moves while the list grows.
template <class T>
class TRecordList : private TObjectList<T> {
    using TView = TObjectList<T>;

public:
    using TView::begin;
    using TView::Count;
    using TView::end;
    using TView::IndexOf;
    using TView::IndexOfObject;
    using TView::IsEmpty;
    using TView::Last;
    using TView::Objects;
    using TView::SetString;
    using TView::SortCaseInsensitive;
    using TView::Strings;
    using TView::Values;
    using typename TView::TLine;

    // The lines without ownership, for code that reads any object list.
    const TView& View() const { return *this; }

    // Appends Object's line; returns its index.
    int Add(const QString& Text, std::unique_ptr<T> Object)
    {
        Owned.push_back(std::move(Object));
        return TView::Add(Text, Owned.back().get());
    }
    // Removes the line and frees its object.
    void Delete(int Index)
    {
        const T* object = Objects(Index);
        TView::Delete(Index);
        const auto owner = std::find_if(Owned.rbegin(), Owned.rend(),
                                        [object](const auto& p) { return p.get() == object; });
        if (owner != Owned.rend())
            Owned.erase(std::next(owner).base());
    }
    // Removes every line and frees every object.
    void Clear()
    {
        TView::Clear();
        Owned.clear();
    }
    void Reserve(int n)
    {
        TView::Reserve(n);
        Owned.reserve(size_t(n));
    }

private:
    // In the order added; the lines may be sorted differently.
    std::vector<std::unique_ptr<T>> Owned;
};
