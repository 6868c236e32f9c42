source inc.bat
echo back [$fromsrc]
source nosuch.bat
echo still here
