#include "talvodesk/core/analysis/CellText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace talvodesk {

CellText::CellText(CellText&& other) noexcept
{
    *this = std::move(other);
}

CellText& CellText::operator=(const CellText& other)
{
    if (this != &other) {
        assign(other.view());
    }
    return *this;
}

CellText& CellText::operator=(CellText&& other) noexcept
{
    if (this != &other) {
        clear();
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(CellText));
        other.m_heap = false;
        other.m_shortSize = 0;
    }
    return *this;
}

CellText& CellText::operator=(std::u16string_view text)
{
    assign(text);
    return *this;
}

void CellText::assign(std::u16string_view text)
{
    if (m_heap && text.data() >= data() && text.data() < end()) {
        assign(std::u16string(text)); // Part of this text: copied out before it is released.
        return;
    }
    clear();
    if (text.size() <= kShort) {
        std::copy(text.begin(), text.end(), m_short);
        m_shortSize = static_cast<std::uint8_t>(text.size());
        return;
    }
    auto* chars = new char16_t[text.size()];
    std::copy(text.begin(), text.end(), chars);
    setLongText({chars, static_cast<std::uint32_t>(text.size())});
}

void CellText::setLongText(const Long& text)
{
    std::memcpy(m_short, &text.chars, sizeof text.chars);
    std::memcpy(sizeBytes(), &text.size, sizeof text.size);
    m_heap = true;
}

void CellText::assign(std::size_t count, char16_t character)
{
    assign(std::u16string(count, character));
}

CellText& CellText::operator+=(char16_t character)
{
    std::u16string longer(view());
    longer += character;
    assign(longer);
    return *this;
}

void CellText::clear()
{
    if (m_heap) {
        delete[] longText().chars;
        m_heap = false;
    }
    m_shortSize = 0;
}

} // namespace talvodesk
