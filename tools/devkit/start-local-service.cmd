@echo off
rem Starts the local Kestrove service of the developer kit with the demo's game and players,
rem keeps its store in kestrove-devserver.sqlite beside this file, and opens the dashboard in
rem the browser once the service listens. It listens on http://127.0.0.1:8080, or, when another
rem program holds that port, on a free one, which it names and where the kit's module follows
rem it. Ctrl+C stops the service; the store stays. Options given to this file go on to the
rem service, for example --reseed to start the store again from the seed, or --port 8081.
rem They come after the script's own, which they replace: the service takes the last --db or
rem --seed given, and of --db and --memory the last one.
setlocal
if "%~1"==":open-dashboard" goto open_dashboard
cd /d "%~dp0"
rem The service writes where it listens to this file, and removes it when it stops.
set "address=%TEMP%\kestrove-devkit-%RANDOM%%RANDOM%.txt"
start "" /b cmd /c call "%~f0" :open-dashboard "%address%"
kestrove-devserver.exe --db kestrove-devserver.sqlite --seed seed-demo.json --address-file "%address%" %*
set status=%errorlevel%
del "%address%" 2>nul
if not %status%==0 pause
exit /b %status%

:open_dashboard
rem Waits a minute at most for the service to say where it listens, then opens its dashboard.
for /l %%i in (1,1,60) do (
    if exist "%~2" goto dashboard_listens
    ping -n 2 127.0.0.1 >nul
)
exit /b 0
:dashboard_listens
set /p url=<"%~2"
start "" "%url%/_dev/"
exit /b 0
