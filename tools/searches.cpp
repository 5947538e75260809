/*
 * Wraps the loaded library's map and search functions. Searches owns one searcher, made by Start
 * and freed when it is destroyed, and it opens SearchMaps that close their map when they are
 * destroyed. Both keep a reference to the library's function table, so the SearchLibrary must
 * outlive them. Map bytes that the library rejects with a map-problem status are replaced by the
 * cell-less kNoCells BMP, so the searches still run. Each query turns the library's flat x, y
 * int32 pairs into Cells and turns any status it does not expect into false, with a message built
 * from the library's status text.
 */
#include "searches.h"

#include <array>
#include <limits>
#include <new>

namespace gstool {
namespace {

// A BMP that decodes but holds no cell (0 x 0, one byte of pixel area):
// every position of it reads black, as every position of bytes that do not
// decode reads black to the two exports.
constexpr std::array<std::uint8_t, 55> kNoCells = {
    'B', 'M', 55, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header: size 55, pixels at 54
    40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 24, 0,  // 40-byte header, 0 x 0, 1 plane, 24 bits
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0};

// Every status from GRIDSEEK_MAP_TOO_SHORT through GRIDSEEK_MAP_COMPRESSED counts as bytes that do
// not decode; any other failure is reported as it is.
bool IsMapProblem(int status) { return status >= GRIDSEEK_MAP_TOO_SHORT && status <= GRIDSEEK_MAP_COMPRESSED; }

// A 1 x 1 24-bit BMP of one colour (0x00BBGGRR).
std::array<std::uint8_t, 58> OnePixel(std::uint32_t colour) {
  // The header is laid out like kNoCells but is 1 x 1 with a file size of 58: the 54 header bytes
  // plus one pixel row of 3 bytes padded to 4, so byte 57 stays zero.
  std::array<std::uint8_t, 58> bmp{'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                                   1,   0,   0,  0, 1, 0, 24, 0};
  // For colour 0x00112233, bytes 54, 55 and 56 become 0x11, 0x22 and 0x33.
  bmp[54] = static_cast<std::uint8_t>(colour >> 16);  // blue, green, red
  bmp[55] = static_cast<std::uint8_t>(colour >> 8);
  bmp[56] = static_cast<std::uint8_t>(colour);
  return bmp;
}

// `pairs` must hold 2 * count values, x before y for each cell.
std::vector<Cell> CellsOf(const std::int32_t* pairs, std::size_t count) {
  std::vector<Cell> cells(count);
  for (std::size_t i = 0; i < count; ++i) cells[i] = {pairs[2 * i], pairs[2 * i + 1]};
  return cells;
}

// Inverse of CellsOf: cell i becomes values 2i and 2i + 1.
std::vector<std::int32_t> PairsOf(const std::vector<Cell>& cells) {
  std::vector<std::int32_t> pairs;
  pairs.reserve(2 * cells.size());
  for (const Cell& c : cells) {
    pairs.push_back(c.x);
    pairs.push_back(c.y);
  }
  return pairs;
}

}  // namespace

SearchMap::SearchMap(const SearchFunctions& functions, gridseek_map* map) : functions_(functions), map_(map) {
  // The size is read once here; width(), height() and HasCells() return these stored values.
  functions_.map_size(map_, &width_, &height_, nullptr);
}

SearchMap::~SearchMap() { functions_.map_close(map_); }

std::optional<std::uint32_t> SearchMap::Pixel(Cell cell) const {
  std::uint32_t colour = 0;
  // Any status other than GRIDSEEK_OK gives nullopt, not only a position outside the picture.
  if (functions_.map_get_pixel(map_, cell.x, cell.y, &colour) != GRIDSEEK_OK) return std::nullopt;
  return colour;
}

std::vector<std::uint8_t> SearchMap::Bytes() const {
  std::size_t size = 0;
  const std::uint8_t* bytes = functions_.map_bytes(map_, &size);
  // A null pointer from the library gives an empty vector; otherwise `size` bytes are copied.
  return bytes == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(bytes, bytes + size);
}

std::unique_ptr<Searches> Searches::Start(const SearchLibrary& library, std::string& error) {
  gridseek_searcher* searcher = nullptr;
  // On failure no searcher is owned, so nothing needs freeing.
  const int status = library.functions().searcher_new(&searcher);
  if (status != GRIDSEEK_OK) {
    error = "the library cannot make a searcher: " + std::string(library.functions().status_text(status));
    return nullptr;
  }
  return std::unique_ptr<Searches>(new Searches(library.functions(), searcher));
}

Searches::~Searches() { f_.searcher_free(searcher_); }

std::string Searches::Failure(const std::string& what, int status) const {
  return what + ": the library answers \"" + f_.status_text(status) + "\"";
}

std::unique_ptr<SearchMap> Searches::OpenExact(const std::vector<std::uint8_t>& bmp, std::string& error) const {
  gridseek_map* map = nullptr;
  // Borrowing means the library uses the caller's buffer for as long as the map lives.
  int status = f_.map_open(bmp.data(), bmp.size(), GRIDSEEK_MAP_BORROW, &map);
  // Only a map-problem status falls back; other failures, such as running out of memory, reach the
  // error below.
  if (IsMapProblem(status)) status = f_.map_open(kNoCells.data(), kNoCells.size(), GRIDSEEK_MAP_COPY, &map);
  if (status != GRIDSEEK_OK) {
    error = Failure("cannot open the map", status);
    return nullptr;
  }
  return std::make_unique<SearchMap>(f_, map);
}

std::unique_ptr<SearchMap> Searches::OpenRead(const std::vector<std::uint8_t>& bmp, const Reading& reading,
                                              std::string& error) const {
  const std::vector<std::uint32_t> keys = KeyTriples(reading);
  // Both attempts go through this lambda, so the fallback map is read with the same keys,
  // tolerance and clearance.
  const auto open = [&](const std::uint8_t* bytes, std::size_t size, gridseek_map** map) {
    return f_.map_open_read(bytes, size, keys.data(), reading.keys.size(), reading.tolerance, reading.clearance,
                            map);
  };
  gridseek_map* map = nullptr;
  int status = open(bmp.data(), bmp.size(), &map);
  if (IsMapProblem(status)) status = open(kNoCells.data(), kNoCells.size(), &map);
  if (status != GRIDSEEK_OK) {
    error = Failure("cannot read the map", status);
    return nullptr;
  }
  return std::make_unique<SearchMap>(f_, map);
}

bool Searches::Classify(std::uint32_t colour, const Reading& reading, std::uint32_t& readsAs,
                        std::string& error) const {
  const auto pixel = OnePixel(colour);
  // The caller's reading stays unchanged; only this copy drops its clearance.
  Reading withoutClearance = reading;
  withoutClearance.clearance = 0;
  const std::unique_ptr<SearchMap> map = OpenRead(std::vector<std::uint8_t>(pixel.begin(), pixel.end()),
                                                  withoutClearance, error);
  if (map == nullptr) return false;
  // If the pixel cannot be read, it reads as 0, which is black.
  readsAs = map->Pixel({0, 0}).value_or(0);
  return true;
}

bool Searches::Path(const SearchMap& map, Cell start, Cell goal, bool nearest, PathAnswer& answer,
                    std::string& error) {
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const int status = f_.find_path(searcher_, map.get(), start.x, start.y, goal.x, goal.y,
                                  nearest ? GRIDSEEK_NEAREST : 0u, &cells, &count);
  // A missing path and a path that reaches only the nearest cell are answers, not failures; only
  // GRIDSEEK_OK sets reachesGoal.
  if (status != GRIDSEEK_OK && status != GRIDSEEK_NOT_FOUND && status != GRIDSEEK_NEAREST_ONLY) {
    error = Failure("the path search failed", status);
    return false;
  }
  answer.reachesGoal = status == GRIDSEEK_OK;
  // A null cell pointer gives an empty path whatever count says.
  answer.cells = CellsOf(cells, cells == nullptr ? 0 : count);
  return true;
}

bool Searches::Ore(const SearchMap& map, Cell start, std::optional<OreHit>& hit, std::string& error) {
  std::int32_t found[3] = {0, 0, 0};
  const int status = f_.find_ore(searcher_, map.get(), start.x, start.y, found);
  // The hit is cleared before any return, so a failure or a not-found result leaves no earlier hit
  // behind.
  hit.reset();
  if (status == GRIDSEEK_NOT_FOUND) return true;
  if (status != GRIDSEEK_OK) {
    error = Failure("the ore search failed", status);
    return false;
  }
  // Checking the code here means every hit this returns has a direction that FindDirection knows,
  // which OrePixel needs, since it dereferences the result.
  if (FindDirection(found[2]) == nullptr) {
    error = "the library answered the ore search with direction code " + std::to_string(found[2]) +
            " (expected 1 to 8)";
    return false;
  }
  hit = OreHit{{found[0], found[1]}, found[2]};
  return true;
}

bool Searches::Tree(const SearchMap& map, Cell start, bool oreFlood, DepthField& field, std::string& error) {
  // A map whose width or height is not positive gets a 0 x 0 field.
  field.width = map.HasCells() ? map.width() : 0;
  field.height = map.HasCells() ? map.height() : 0;
  const auto cells = static_cast<std::uint64_t>(field.width) * static_cast<std::uint64_t>(field.height);
  try {
    // The byte size is checked before assign, so an oversized field takes the same path as a
    // failed allocation. For example, with a 32-bit size_t, 40000 x 40000 cells exceed the limit
    // of 1073741823.
    if (cells > std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t)) throw std::bad_alloc();
    field.depth.assign(static_cast<std::size_t>(cells), -1);
  } catch (const std::bad_alloc&) {
    error = "not enough memory for the depth field of " + std::to_string(field.width) + " x " +
            std::to_string(field.height) + " cells";
    return false;
  }
  const int status = f_.search_tree(searcher_, map.get(), start.x, start.y,
                                    oreFlood ? GRIDSEEK_TREE_ORE : GRIDSEEK_TREE_PATH,
                                    field.depth.empty() ? nullptr : field.depth.data(), nullptr, &field.reached);
  if (status != GRIDSEEK_OK) {
    error = Failure("the flood failed", status);
    return false;
  }
  return true;
}

bool Searches::Waypoints(const SearchMap& map, const std::vector<Cell>& path, std::vector<Cell>& waypoints,
                         std::string& error) const {
  const std::vector<std::int32_t> pairs = PairsOf(path);
  // The output has room for as many pairs as the path has cells; `count` is the number of waypoint
  // cells written.
  std::vector<std::int32_t> out(pairs.size());
  std::size_t count = 0;
  const int status = f_.waypoints(map.get(), pairs.data(), path.size(), out.data(), &count);
  if (status != GRIDSEEK_OK) {
    error = Failure("cannot find the path's waypoints", status);
    return false;
  }
  waypoints = CellsOf(out.data(), count);
  return true;
}

}  // namespace gstool
