#pragma once
// Values of the font descriptor language: single values (kept exactly as
// written, quotes included) and nested lists of values.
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
    ListDataElement(const ListDataElement& other) : DataElement(true)
    {
        mItems.reserve(other.mItems.size());
        for (const auto& item : other.mItems)
            mItems.push_back(item->Clone());
    }
    ListDataElement(ListDataElement&& other) noexcept : DataElement(true), mItems(std::move(other.mItems)) {}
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
    bool Empty() const { return mItems.empty(); }
    void Add(std::unique_ptr<DataElement> item) { mItems.push_back(std::move(item)); }
    void Clear() { mItems.clear(); }

private:
    std::vector<std::unique_ptr<DataElement>> mItems;
};
