#pragma once
// Values of the font descriptor language: single values (kept exactly as
// written, quotes included) and nested lists of values.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class DataElement
{
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    // A new deep copy.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    bool IsList() const { return mIsList; }

private:
    bool mIsList;
};

class SingleDataElementW : public DataElement
{
public:
    explicit SingleDataElementW(std::u16string text = {})
        : DataElement(false), mText(std::move(text)) {}
    std::unique_ptr<DataElement> Clone() const override
    {
        return std::make_unique<SingleDataElementW>(mText);
    }

    const std::u16string& Text() const { return mText; }
    std::u16string& Text() { return mText; }

private:
    std::u16string mText;
};

class ListDataElement : public DataElement
{
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other) : DataElement(true), mTotal(other.mTotal), mDepth(other.mDepth)
    {
        mItems.reserve(other.mItems.size());
        for (const auto& item : other.mItems)
            mItems.push_back(item->Clone());
    }
    ListDataElement(ListDataElement&& other) noexcept
        : DataElement(true), mItems(std::move(other.mItems)), mTotal(other.mTotal), mDepth(other.mDepth)
    {
        other.mTotal = 0;
        other.mDepth = 1;
    }
    ListDataElement& operator=(const ListDataElement&) = delete;

    std::unique_ptr<DataElement> Clone() const override
    {
        return std::make_unique<ListDataElement>(*this);
    }

    // Element i, or null when i is out of range.
    const DataElement* Get(size_t i) const
    {
        return i < mItems.size() ? mItems[i].get() : nullptr;
    }
    size_t Size() const { return mItems.size(); }
    // The elements held at every depth, nested lists counted as one each
    // besides what they hold.
    size_t Total() const { return mTotal; }
    // How many lists deep it goes, itself included: 1 for a list without
    // lists in it.
    size_t Depth() const { return mDepth; }
    void Add(std::unique_ptr<DataElement> item)
    {
        mTotal += ElementsIn(*item);
        if (item->IsList())
            mDepth = std::max(mDepth, 1 + static_cast<const ListDataElement&>(*item).mDepth);
        mItems.push_back(std::move(item));
    }
    bool Empty() const { return mItems.empty(); }
    void Clear()
    {
        mItems.clear();
        mTotal = 0;
        mDepth = 1;
    }

    // The element itself and everything it holds.
    static size_t ElementsIn(const DataElement& element)
    {
        return element.IsList() ? 1 + static_cast<const ListDataElement&>(element).mTotal : 1;
    }

private:
    std::vector<std::unique_ptr<DataElement>> mItems;
    size_t mTotal = 0;
    size_t mDepth = 1;
};
