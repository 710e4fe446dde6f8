/*
 * Loads a PNG resource through WIC into a top-down 32-bit DIB section of premultiplied BGRA pixels
 * and draws it with per-pixel alpha. LoadPng clears the image, decodes the first frame through a
 * format converter and keeps the bitmap with a pointer to its pixel memory. PixelAt reads that
 * memory and Draw blends the bitmap. ComRef releases each interface at scope end, and ComForCall
 * keeps COM start-up balanced for one call.
 */
#include "kit/png_image.h"

#include <wincodec.h>

namespace {

template <class T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
    // operator& hands out the raw slot for a creating call to fill; each ComRef here is filled
    // once.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// WIC needs COM on the calling thread; it is started here only when the thread has none yet.
class ComForCall {
public:
    // CoInitializeEx returns S_FALSE when COM is already started on the thread, which counts as
    // success and needs the matching CoUninitialize. A thread in another apartment mode gets a
    // failure and no uninitialise.
    ComForCall() : m_started(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForCall() {
        if (m_started) ::CoUninitialize();
    }

private:
    bool m_started;
};

}  // namespace

void CKitImage::Clear() {
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_pixels = nullptr;
    m_size = {};
}

bool CKitImage::LoadPng(HINSTANCE module, UINT id) {
    Clear();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    auto* bytes = loaded ? static_cast<BYTE*>(::LockResource(loaded)) : nullptr;
    DWORD length = found ? ::SizeofResource(module, found) : 0;
    // A resource of zero bytes is treated as missing.
    if (!bytes || length == 0) return false;

    // Declared before the ComRefs, so it is destroyed after them and COM is still running when
    // they release.
    ComForCall com;
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // A failure at any step returns false with the image already cleared. The converter turns any
    // source format into 32bppPBGRA, the layout AlphaBlend expects with AC_SRC_ALPHA.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromMemory(bytes, length)) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0)
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return false;
    // Rows are packed at 4 bytes per pixel, matching the DIB's rows: a 16x16 image has stride 64
    // and a 1024-byte buffer.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(pixels)))) {
        ::DeleteObject(bitmap);
        return false;
    }
    // The bitmap is kept only once its pixels are fully copied, so m_bitmap and m_pixels are
    // always set together.
    m_bitmap = bitmap;
    m_pixels = static_cast<const DWORD*>(pixels);
    m_size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return true;
}

DWORD CKitImage::PixelAt(int x, int y) const {
    // Outside the image, or with nothing loaded, the result is 0, a fully transparent pixel.
    if (!m_pixels || x < 0 || y < 0 || x >= m_size.cx || y >= m_size.cy) return 0;
    // The index is row-major: in a 10-pixel-wide image, (3, 2) reads element 2 * 10 + 3 = 23.
    // size_t keeps the product out of int range.
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_size.cx) + static_cast<size_t>(x)];
}

void CKitImage::Draw(HDC dc, int x, int y, BYTE opacity) const {
    if (!m_bitmap) return;
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, m_bitmap);
    // The constant opacity scales the whole image, on top of each pixel's own premultiplied alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, m_size.cx, m_size.cy, source, 0, 0, m_size.cx, m_size.cy, blend);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}
