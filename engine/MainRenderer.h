#pragma once
// The SDL renderer of the main window, until the engine's renderer wrapper
// takes its place.
struct SDL_Renderer;
struct SDL_Window;

// Accelerated, vsync and render targets; any renderer SDL can give when that
// fails. Null when there is none at all.
SDL_Renderer* CreateMainRenderer(SDL_Window* window);
SDL_Renderer* GetMainRenderer();
void DestroyMainRenderer();
