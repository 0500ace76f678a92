// Keeps the library non-empty until the local service's sources land.
