// Lays one picture over another the way a painter would ("over", straight alpha), so the soft
// edges of letters stay clean on transparent parts of a picture.
#pragma once

struct SDL_Surface;

namespace assetgen {

// dst must be SDL_PIXELFORMAT_RGBA32; src may be any format. Parts outside dst are cut off.
void compositeOver(SDL_Surface* dst, SDL_Surface* src, int x, int y, float opacity);

}  // namespace assetgen
