"""Pixels of the test's X display read in-process (Xlib through ctypes), for watching something
that lasts a few hundred milliseconds: a screenshot process per look is too slow to poll with
when the machine is busy."""
import ctypes

_ZPIXMAP = 2
_ALL_PLANES = (1 << (8 * ctypes.sizeof(ctypes.c_ulong))) - 1


class _XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong)]


def _shift(mask):
    return (mask & -mask).bit_length() - 1


class XPixels:
    """An open connection to the display named like DISPLAY (":5"); `area` reads a rectangle of
    the root window as rows of (r, g, b), in the same values a screenshot of it gives."""

    def __init__(self, display):
        self._x = ctypes.cdll.LoadLibrary('libX11.so.6')
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f'cannot open the X display {display}')
        self._root = self._x.XDefaultRootWindow(self._display)

    def area(self, left, top, width, height):
        image = self._x.XGetImage(self._display, self._root, left, top, width, height,
                                  _ALL_PLANES, _ZPIXMAP)
        if not image:
            raise RuntimeError(f'no image of {width}x{height}+{left}+{top}')
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise RuntimeError(f'{im.bits_per_pixel} bits a pixel: only 32 are read here')
            masks = [(m, _shift(m)) for m in (im.red_mask, im.green_mask, im.blue_mask)]
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            order = 'little' if im.byte_order == 0 else 'big'
            rows = []
            for y in range(im.height):
                line = raw[y * im.bytes_per_line:]
                row = []
                for x in range(im.width):
                    v = int.from_bytes(line[4 * x:4 * x + 4], order)
                    row.append(tuple((v & m) >> s for m, s in masks))
                rows.append(row)
            return rows
        finally:
            self._x.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
            self._x.XFree(ctypes.cast(image, ctypes.c_void_p))

    def pixel(self, x, y):
        return self.area(x, y, 1, 1)[0][0]

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None
