#pragma once
// An ordered list of (text, object) lines.  The universe keeps its records in
// such lists: the text is the key others look records up by (a decimal id, a
// name, or "id=name"), and list order is load order, which decides every
// tie-break.  The list never owns its objects.
#include <QString>
#include <QStringView>
#include <algorithm>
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

// Frees every object of a list that owns them, then empties it.
template <class T>
void FreeObjects(TObjectList<T>& list)
{
    for (const auto& line : list)
        delete line.Object;
    list.Clear();
}
