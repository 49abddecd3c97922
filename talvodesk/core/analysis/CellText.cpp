/*
 * Implements CellText's copying, moving and writing. Every write goes through place, which fills
 * in the new characters before releasing the old ones, so the source may be this text itself.
 * clear frees a buffer only while m_heap is set.
 */
#include "talvodesk/core/analysis/CellText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace talvodesk {

// The members start short and empty, so the move assignment's clear has nothing to free.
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
        // Copies all 16 bytes, heap pointer included; marking the source short and empty then
        // keeps its destructor from freeing the buffer now owned here.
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
    place(text.size(), [&text](char16_t* out) { std::copy(text.begin(), text.end(), out); });
}

void CellText::assign(std::size_t count, char16_t character)
{
    place(count, [&](char16_t* out) { std::fill_n(out, count, character); });
}

CellText& CellText::operator+=(char16_t character)
{
    const std::u16string_view before = view();
    // Example: seven characters plus one make eight, more than kShort, so the text moves to a new
    // heap buffer.
    place(before.size() + 1, [&](char16_t* out) { *std::copy(before.begin(), before.end(), out) = character; });
    return *this;
}

template <typename Fill> void CellText::place(std::size_t size, Fill fill)
{
    // Written before this text is released: what is written may be part of it.
    if (size > kShort) {
        auto* chars = new char16_t[size];
        fill(chars);
        clear();
        setLongText({chars, static_cast<std::uint32_t>(size)});
        return;
    }
    // A short text is built in a local buffer first, since fill may read m_short.
    char16_t shorter[kShort];
    fill(shorter);
    clear();
    std::copy(shorter, shorter + size, m_short);
    m_shortSize = static_cast<std::uint8_t>(size);
}

void CellText::setLongText(const Long& text)
{
    // The pointer fills the first bytes of m_short and the size the four after it; m_heap tells
    // which layout holds.
    std::memcpy(m_short, &text.chars, sizeof text.chars);
    std::memcpy(sizeBytes(), &text.size, sizeof text.size);
    m_heap = true;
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
