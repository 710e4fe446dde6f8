// A PNG image from the program's resources (type "PNG"), decoded through WIC into a 32-bit bitmap
// with premultiplied alpha, drawn with its transparency.
#pragma once

#include <windows.h>

class CKitImage {
public:
    CKitImage() = default;
    CKitImage(const CKitImage&) = delete;
    CKitImage& operator=(const CKitImage&) = delete;
    ~CKitImage() { Clear(); }

    // Replaces what is held; false (and empty) when the resource is missing or cannot be decoded.
    bool LoadPng(HINSTANCE module, UINT id);
    void Clear();

    bool IsEmpty() const { return m_bitmap == nullptr; }
    int Width() const { return m_size.cx; }
    int Height() const { return m_size.cy; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    // The pixel at (x, y) as premultiplied BGRA.
    DWORD PixelAt(int x, int y) const;

    // Draws at (x, y) at its own size; `opacity` 255 is opaque.
    void Draw(HDC dc, int x, int y, BYTE opacity = 255) const;

private:
    HBITMAP m_bitmap = nullptr;
    const DWORD* m_pixels = nullptr;  // top-down rows, owned by m_bitmap
    SIZE m_size{};
};
