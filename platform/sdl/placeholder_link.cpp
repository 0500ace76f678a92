// Keeps the library non-empty until the window backend lands.
