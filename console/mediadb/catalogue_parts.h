#pragma once

// The catalogue's share of the composed console: the store, its categories and its refresh
// cycle, which the catalogue's own windows and the areas above it reach beside the server
// link's parts.

namespace mediadb {

class CatalogueStore;
class CatalogueCategories;
class CatalogueRefresh;

struct CatalogueParts {
  CatalogueStore& catalogue;
  CatalogueCategories& categories;
  CatalogueRefresh& catalogue_refresh;
};

}  // namespace mediadb
