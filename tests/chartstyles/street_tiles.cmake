# The street-map test tile set "puget-sound.mbtiles" in the OpenMapTiles layer schema, made from
# the world basemap (Natural Earth) through GDAL's MBTiles writer: "water" (class ocean and
# lake), "water_name" and "place" (class city, town, village). Real street data is not
# available here, so the set has no roads, buildings or land use.
#   cmake -DOGR2OGR=ogr2ogr -DBASEMAP=resources/basemap -DOUT=folder -P street_tiles.cmake
foreach(v OGR2OGR BASEMAP OUT)
  if(NOT ${v})
    message(FATAL_ERROR "street_tiles.cmake needs -D${v}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT})
set(gpkg ${OUT}/street-tiles.gpkg)
set(target ${OUT}/puget-sound.mbtiles)
set(partial ${OUT}/puget-sound.part.mbtiles)
file(REMOVE ${gpkg} ${target} ${partial})

function(ogr)
  execute_process(COMMAND ${OGR2OGR} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "ERROR")
    message(FATAL_ERROR "ogr2ogr ${ARGN} failed: ${err}")
  endif()
endfunction()

# The ocean is the world (as far as Web Mercator goes) less the land.
ogr(-f GPKG ${gpkg} ${BASEMAP}/world-land.geojson -nln water -nlt MULTIPOLYGON -dialect SQLite
    -sql "SELECT 'ocean' AS class, ST_Difference(BuildMbr(-180, -85.06, 180, 85.06, 4326), ST_Collect(geometry)) AS geometry FROM \"ne_50m_land\"")
ogr(-update -append ${gpkg} ${BASEMAP}/world-lakes.geojson -nln water -nlt MULTIPOLYGON -dialect SQLite
    -sql "SELECT 'lake' AS class, geometry FROM \"ne_50m_lakes\"")
ogr(-update ${gpkg} ${BASEMAP}/world-lakes.geojson -nln water_name -nlt POINT -dialect SQLite
    -sql "SELECT name, 'lake' AS class, ST_PointOnSurface(geometry) AS geometry FROM \"ne_50m_lakes\" WHERE scalerank <= 3 AND name IS NOT NULL")
ogr(-update ${gpkg} ${BASEMAP}/world-places.geojson -nln place -dialect SQLite
    -sql "SELECT name, CASE WHEN scalerank <= 3 THEN 'city' WHEN scalerank <= 6 THEN 'town' ELSE 'village' END AS class, geometry FROM \"ne_110m_populated_places_simple\"")
ogr(-f MBTILES ${partial} ${gpkg} -dsco MINZOOM=0 -dsco MAXZOOM=5 -dsco NAME=puget-sound -dsco TYPE=baselayer)
file(RENAME ${partial} ${target})
file(REMOVE ${gpkg})
message(STATUS "wrote ${target}")
