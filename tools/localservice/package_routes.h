#pragma once
// Files the service hands out to the programs (update packages, their signatures, driver
// packages), put in place by a test:
//   POST /_test/package {name, path | base64, chunked, gzip, cut_at}  or  {name, status}
//       "path": a file the service reads now (packages exceed a request's bound); "chunked":
//       sent in chunks without a length; "gzip": compressed when the client accepts it;
//       "cut_at": the announced length, but the connection ends after that many bytes;
//       "status": that status and no file.
//   GET | HEAD /packages/<name>   the file, or 404
// Only with the test hooks. Confined to the service thread.

class HttpRouteTable;

void AddTestPackageRoutes(HttpRouteTable& routes);
