echo -n abc
echo
echo -x abc
echo -nx abc
echo
echo "a  b"
echo 'single  quoted' and "double 'inside'"
echo -e to stderr
echo -- dashes
echo ""
echo §$a §%a
