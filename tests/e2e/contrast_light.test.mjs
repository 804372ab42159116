// Every text reads against its background in the light theme (see contrast.mjs).
import { walkTheme } from './contrast.mjs';

walkTheme('light');
